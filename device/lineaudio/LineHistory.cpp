#include "device/lineaudio/LineHistory.h"

#include <algorithm>

namespace lineaudio {

LineHistory::LineHistory(int capacity)
    : m_ring(size_t(capacity)) {}

void LineHistory::append(const float* samples, int count, int64_t position) {
    if (position != m_end)
        m_start = position;
    for (int i = 0; i < count; ++i)
        m_ring[size_t((position + i) % int64_t(m_ring.size()))] = samples[i];
    m_end = position + count;
}

bool LineHistory::holds(int64_t from, int64_t to) const {
    return from >= oldest() && from <= to && to <= m_end;
}

int64_t LineHistory::oldest() const {
    return std::max(m_start, m_end - int64_t(m_ring.size()));
}

} // namespace lineaudio
