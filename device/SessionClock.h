#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

// What a simulated device does over time: when it next has something to do, and doing it.
class SessionTimeline {
public:
    virtual ~SessionTimeline() = default;
    // The next moment (ms since StartMonitoring) at which something is due, if anything is.
    virtual std::optional<qint64> nextDue() const = 0;
    // Does everything due at now; afterwards nextDue() lies beyond now.
    virtual void runDue(qint64 now) = 0;
};

// The time of a simulated device session, in ms since StartMonitoring. In the program a timer on
// the GUI thread keeps it with the real time. A test makes it manual and moves it with advanceTo()
// or advanceBy(), so that nothing waits for the real time to pass.
class SessionClock : public QObject {
    Q_OBJECT
public:
    explicit SessionClock(SessionTimeline& timeline);

    // Time 0 (StartMonitoring): runs what is due at 0 at once, then follows the real time unless
    // the clock is manual. A second start changes nothing.
    void start();
    bool isStarted() const { return m_started; }
    qint64 now() const { return m_now; }

    // A manual clock moves only when told to; leaving manual mode goes on from the time reached.
    void setManual(bool manual);
    bool isManual() const { return m_manual; }

    // Moves the time forward to ms, running everything due on the way in order of time. An earlier
    // time, or any time before start(), changes nothing.
    void advanceTo(qint64 ms);
    void advanceBy(qint64 ms) { advanceTo(m_now + ms); }

private:
    qint64 realNow() const { return m_realOrigin + m_elapsed.elapsed(); }
    void followRealTime();
    void scheduleNext();

    SessionTimeline& m_timeline;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    qint64 m_realOrigin = 0;
    qint64 m_now = 0;
    bool m_started = false;
    bool m_manual = false;
};
