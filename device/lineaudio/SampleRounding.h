#pragma once

#include <algorithm>
#include <cstdint>

namespace lineaudio {

// A float within 2^22 of zero rounded to the nearest integer, ties to even, as std::lrint does in
// the default rounding mode: adding 1.5 * 2^23 rounds it to an integer and taking that away again
// is exact. Unlike a call of lrint, which the baseline instruction set cannot inline, a loop of it
// vectorises.
inline float roundHalfToEven(float value) {
    constexpr float Rounder = 12582912.0F;
    return (value + Rounder) - Rounder;
}

// A value clamped to 16 bits and rounded so.
inline int16_t roundToSample(float value) {
    return int16_t(roundHalfToEven(std::clamp(value, -32768.0F, 32767.0F)));
}

} // namespace lineaudio
