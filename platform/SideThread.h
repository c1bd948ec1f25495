#pragma once

#include <functional>
#include <thread>

// Runs a piece of start-up work on a thread of its own while the caller does something else.
// wait() returns once the work is done; so does the destructor. Without a thread to spare the work
// is not done here: its owner then does it itself, or leaves it to where it would have happened
// anyway. The work must not throw.
class SideThread {
public:
    explicit SideThread(std::function<void()> work);
    ~SideThread();
    SideThread(const SideThread&) = delete;
    SideThread& operator=(const SideThread&) = delete;

    void wait();

private:
    std::thread m_thread;
};
