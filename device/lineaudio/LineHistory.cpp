#include "device/lineaudio/LineHistory.h"

#include <algorithm>

namespace lineaudio {

LineHistory::LineHistory(int capacity)
    : m_ring(size_t(capacity)) {}

void LineHistory::append(const float* samples, int count, int64_t position) {
    if (position != m_end)
        m_start = position;
    m_end = position + count;
    // Of more than the ring holds, only the latest samples stay; they wrap round its end at most
    // once.
    const auto size = int64_t(m_ring.size());
    const int64_t kept = std::min<int64_t>(count, size);
    const int64_t at = (m_end - kept) % size;
    const int64_t first = std::min(kept, size - at);
    const float* from = samples + (count - kept);
    std::copy_n(from, first, m_ring.begin() + at);
    std::copy_n(from + first, kept - first, m_ring.begin());
}

void LineHistory::read(int64_t position, int count, float* out) const {
    const auto size = int64_t(m_ring.size());
    const int64_t at = position % size;
    const int64_t first = std::min<int64_t>(count, size - at);
    std::copy_n(m_ring.begin() + at, first, out);
    std::copy_n(m_ring.begin(), count - first, out + first);
}

bool LineHistory::holds(int64_t from, int64_t to) const {
    return from >= oldest() && from <= to && to <= m_end;
}

int64_t LineHistory::oldest() const {
    return std::max(m_start, m_end - int64_t(m_ring.size()));
}

} // namespace lineaudio
