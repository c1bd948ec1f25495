#pragma once

#include "device/CallerIdControl.h"
#include "device/SessionClock.h"

#include <QDateTime>
#include <QRandomGenerator>

// The built-in simulated 4-line device (CALLERID_DEVICE=demo, or demo:SEED). About 1.5 s after
// StartMonitoring it is plugged in and reports its model and serial; while plugged in it sends the
// lines' signal levels five times a second (0 to 2 when idle, much higher on a line that rings)
// and, every few seconds, rings a line and identifies the caller with a Turkish number. After five
// or six calls it is unplugged for a few seconds and then plugged in again. The same seed gives
// the same session.
class DemoControl : public CallerIdControl, private SessionTimeline {
    Q_OBJECT
public:
    static constexpr quint32 DefaultSeed = 1;
    static inline const QString Model = QStringLiteral("CID-4L USB");

    explicit DemoControl(quint32 seed = DefaultSeed);

    ControlStatus putProperty201(bool value) override;
    ControlStatus startMonitoring() override;
    ControlStatus getParameter(const QString& name, QString& value) override;

    // The session's time; tests make it manual and move it themselves.
    SessionClock& clock() { return m_clock; }
    // The local time at StartMonitoring that the calls' DateTime texts count from; unless set
    // beforehand it is the time when monitoring starts.
    void setStartTime(const QDateTime& time) { m_startTime = time; }

private:
    enum class Phase { Unplugged, Idle, Ringing };

    std::optional<qint64> nextDue() const override;
    void runDue(qint64 now) override;
    void changePhase(qint64 now);
    void plugIn(qint64 now);
    void ring(qint64 now);
    void identifyCaller(qint64 now);
    void sendSignalLevels();
    QString callerNumber();
    int otherLine(int line);

    QRandomGenerator m_random;
    SessionClock m_clock{*this};
    QDateTime m_startTime;
    QString m_serial;
    Phase m_phase = Phase::Unplugged;
    qint64 m_phaseEnds = 0;
    qint64 m_nextSignal = 0;
    std::optional<qint64> m_callerIdAt;
    int m_callsLeft = 0;
    int m_ringingLine = 0;
};
