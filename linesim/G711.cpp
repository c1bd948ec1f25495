#include "linesim/G711.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace linesim {

namespace {

// The A-law segment of a 12-bit magnitude: segment s ends at 32 << s.
int aLawSegment(int magnitude) {
    int segment = 0;
    while (segment < 7 && magnitude >= (32 << segment))
        ++segment;
    return segment;
}

} // namespace

// A-law works on 13 bits: segments 0 and 1 have steps of 2 (of 4096), segment s >= 2 steps of
// 2^s; the sign bit is 1 for positive values, and the even bits are inverted on the line.
uint8_t aLawEncode(int16_t linear) {
    const int value = linear >> 3;
    const bool positive = value >= 0;
    const int magnitude = std::min(positive ? value : -value - 1, 4095);
    const int segment = aLawSegment(magnitude);
    const int mantissa = segment < 2 ? (magnitude >> 1) & 0x0F : (magnitude >> segment) & 0x0F;
    const int code = (positive ? 0x80 : 0) | (segment << 4) | mantissa;
    return uint8_t(code ^ 0x55);
}

int16_t aLawDecode(uint8_t code) {
    const int value = code ^ 0x55;
    const int segment = (value >> 4) & 0x07;
    const int mantissa = value & 0x0F;
    // The middle of the step, in 16-bit units.
    int magnitude = (mantissa << 4) + 8;
    if (segment > 0)
        magnitude = (magnitude + 0x100) << (segment - 1);
    return int16_t((value & 0x80) ? magnitude : -magnitude);
}

// mu-law works on 14 bits with a bias of 33 that makes the segments powers of two; all bits are
// inverted on the line, so silence is 0xFF.
uint8_t muLawEncode(int16_t linear) {
    constexpr int Bias = 0x84; // 33 in 14 bits, in 16-bit units
    constexpr int Clip = 32635;
    const bool negative = linear < 0;
    const int biased = std::min(std::abs(int(linear)), Clip) + Bias;
    int segment = 0;
    while (segment < 7 && biased >= (0x100 << segment))
        ++segment;
    const int mantissa = (biased >> (segment + 3)) & 0x0F;
    const int code = (negative ? 0x80 : 0) | (segment << 4) | mantissa;
    return uint8_t(~code);
}

int16_t muLawDecode(uint8_t code) {
    constexpr int Bias = 0x84;
    const int value = uint8_t(~code);
    const int segment = (value >> 4) & 0x07;
    const int magnitude = ((((value & 0x0F) << 3) + Bias) << segment) - Bias;
    return int16_t((value & 0x80) ? -magnitude : magnitude);
}

void g711RoundTrip(Signal& signal, G711Law law) {
    for (double& sample : signal) {
        const auto linear = int16_t(std::clamp(std::lround(sample * 32767), -32768L, 32767L));
        const int16_t back = law == G711Law::ALaw ? aLawDecode(aLawEncode(linear))
                                                  : muLawDecode(muLawEncode(linear));
        sample = back / 32767.0;
    }
}

} // namespace linesim
