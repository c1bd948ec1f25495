#include "platform/SideThread.h"

#include <system_error>

SideThread::SideThread(std::function<void()> work) {
    try {
        m_thread = std::thread(std::move(work));
    } catch (const std::system_error&) {
        // No thread: the work is left to its owner.
    }
}

SideThread::~SideThread() {
    wait();
}

void SideThread::wait() {
    if (m_thread.joinable())
        m_thread.join();
}
