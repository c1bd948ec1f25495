#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lineaudio {

// The line's latest samples as its receivers heard them, kept so that a message can be measured
// on the line again once a receiver has read it.
class LineHistory {
public:
    explicit LineHistory(int capacity);

    // samples continue the stream at position (where samples[0] lies in it).
    void append(const float* samples, int count, int64_t position);
    // Whether every sample from `from` up to (not including) `to` is still held.
    bool holds(int64_t from, int64_t to) const;
    float at(int64_t position) const { return m_ring[size_t(position % int64_t(m_ring.size()))]; }

private:
    std::vector<float> m_ring;
    int64_t m_end = 0;
};

} // namespace lineaudio
