#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lineaudio {

// The line's latest samples as its receivers heard them, kept so that a message can be measured
// on the line again once a receiver has read it. Where the stream skips a stretch (the squelch
// kept the receivers from hearing it), nothing before the skip counts as held.
class LineHistory {
public:
    explicit LineHistory(int capacity);

    // samples continue the stream at position (where samples[0] lies in it).
    void append(const float* samples, int count, int64_t position);
    // Whether every sample from `from` up to (not including) `to` is still held.
    bool holds(int64_t from, int64_t to) const;
    // The oldest position still held, where anything is.
    int64_t oldest() const;
    // Copies the count samples from position on (all of them held) to out.
    void read(int64_t position, int count, float* out) const;

private:
    std::vector<float> m_ring;
    int64_t m_end = 0;
    int64_t m_start = 0; // where the stretch without a skip began
};

} // namespace lineaudio
