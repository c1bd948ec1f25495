#include "device/lineaudio/LineHistory.h"

namespace lineaudio {

LineHistory::LineHistory(int capacity)
    : m_ring(size_t(capacity)) {}

void LineHistory::append(const float* samples, int count, int64_t position) {
    for (int i = 0; i < count; ++i)
        m_ring[size_t((position + i) % int64_t(m_ring.size()))] = samples[i];
    m_end = position + count;
}

bool LineHistory::holds(int64_t from, int64_t to) const {
    return from >= 0 && from <= to && to <= m_end && m_end - from <= int64_t(m_ring.size());
}

} // namespace lineaudio
