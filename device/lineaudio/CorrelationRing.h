#pragma once

#include "device/lineaudio/Correlation.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace lineaudio {

// An FSK receiver's correlator outputs by their place in the line's sample stream: the
// correlator writes each output once, where the bit clock reads it. It holds a block of the
// correlator's and, before it, the 256 outputs the clock reads back at most (a character and its
// timing search take under a hundred), so that a block never overwrites what the clock still
// reads. The clock weighs the space tone in place where the line's tones are unbalanced.
struct CorrelationRing {
    static constexpr int Size = 512;
    static constexpr int Reach = 256;

    static size_t slot(int64_t position) { return size_t(position) & (Size - 1); }
    // How many outputs from position on lie in one stretch of the ring, at most count.
    static int runFrom(int64_t position, int count) {
        return std::min(count, Size - int(slot(position)));
    }

    std::array<Correlation, Size> correlations;
    // Their differences alone, for searches over them side by side, the first repeated after
    // the last.
    std::array<float, Size + 1> differences{};
};

} // namespace lineaudio
