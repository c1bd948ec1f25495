#include "device/SessionClock.h"

#include <algorithm>

SessionClock::SessionClock(SessionTimeline& timeline)
    : m_timeline(timeline) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SessionClock::followRealTime);
}

void SessionClock::start() {
    if (m_started)
        return;
    m_started = true;
    m_elapsed.start();
    m_realOrigin = 0;
    // Just before time 0, so that what is due at 0 runs now.
    m_now = -1;
    advanceTo(0);
    scheduleNext();
}

void SessionClock::setManual(bool manual) {
    if (manual == m_manual)
        return;
    m_manual = manual;
    if (!manual && m_started) {
        m_elapsed.restart();
        m_realOrigin = m_now;
    }
    scheduleNext();
}

void SessionClock::advanceTo(qint64 ms) {
    if (!m_started || ms <= m_now)
        return;
    while (const auto due = m_timeline.nextDue()) {
        if (*due > ms)
            break;
        m_now = std::max(m_now, *due);
        m_timeline.runDue(m_now);
    }
    m_now = ms;
}

void SessionClock::followRealTime() {
    advanceTo(realNow());
    scheduleNext();
}

void SessionClock::scheduleNext() {
    m_timer.stop();
    if (!m_started || m_manual)
        return;
    if (const auto due = m_timeline.nextDue())
        m_timer.start(int(std::clamp<qint64>(*due - realNow(), 0, 24 * 3600 * 1000)));
}
