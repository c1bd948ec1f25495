#pragma once

#include <cstdint>

namespace lineaudio {

// The exact sums of a run of samples and of their squares: the squelch weighs a block's power by
// them and the level meter a window's, over every sample of every line.
struct SampleSums {
    int64_t sum = 0;
    int64_t sumOfSquares = 0;
};

SampleSums sumsOf(const int16_t* samples, int count);

} // namespace lineaudio
