#include "device/lineaudio/RateLimit.h"

namespace lineaudio {

RateLimit::RateLimit(int count, Clock::duration window)
    : m_window(window)
    , m_admitted(std::size_t(count), Clock::time_point::min()) {}

bool RateLimit::admit(Clock::time_point now) {
    if (m_admitted.empty())
        return false;
    Clock::time_point& oldest = m_admitted[m_next];
    if (oldest != Clock::time_point::min() && now - oldest < m_window)
        return false;
    oldest = now;
    m_next = (m_next + 1) % m_admitted.size();
    return true;
}

} // namespace lineaudio
