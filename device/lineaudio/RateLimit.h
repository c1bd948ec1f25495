#pragma once

#include <chrono>
#include <vector>

namespace lineaudio {

// At most count events in any window of time: the level events stand for five a second, and
// audio decoded faster than real time (a recording catching up) must not flood the GUI thread
// with more. What is over the limit is dropped; the next level supersedes it anyway.
class RateLimit {
public:
    using Clock = std::chrono::steady_clock;

    RateLimit(int count, Clock::duration window);

    // True, and counted, when an event at now stays within the limit.
    bool admit(Clock::time_point now);

private:
    Clock::duration m_window;
    // The times of the last count events admitted, oldest at m_next.
    std::vector<Clock::time_point> m_admitted;
    std::size_t m_next = 0;
};

} // namespace lineaudio
