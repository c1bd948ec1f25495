#include "device/DemoControl.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int LineCount = 4;
constexpr qint64 PlugInDelayMs = 1500;
constexpr qint64 SignalPeriodMs = 200;
// Each call rings for a while; the caller is identified after the first ring.
constexpr qint64 RingMs = 3000;
constexpr qint64 CallerIdAfterMs = 1000;
// Quiet time before a call, and how long the device stays away when unplugged.
constexpr int QuietMinMs = 1500;
constexpr int QuietMaxMs = 4000;
constexpr qint64 UnplugAfterLastCallMs = 1000;
constexpr int AwayMinMs = 3000;
constexpr int AwayMaxMs = 5000;
constexpr int CallsPerVisitMin = 5;
constexpr int CallsPerVisitMax = 6;

const char* const LandlineCodes[] = {"0212", "0216", "0312", "0232", "0224", "0242", "0322"};
const char* const MobileCodes[] = {"0532", "0533", "0535", "0542", "0544", "0505", "0555"};

} // namespace

DemoControl::DemoControl(quint32 seed)
    : m_random(seed) {
    m_serial = QStringLiteral("CL4-%1").arg(m_random.bounded(100000, 1000000));
}

ControlStatus DemoControl::putProperty201(bool) {
    return ControlStatus::success();
}

ControlStatus DemoControl::startMonitoring() {
    if (!m_clock.isStarted()) {
        if (!m_startTime.isValid())
            m_startTime = QDateTime::currentDateTime();
        m_phase = Phase::Unplugged;
        m_phaseEnds = PlugInDelayMs;
        m_clock.start();
    }
    return ControlStatus::success();
}

ControlStatus DemoControl::getParameter(const QString& name, QString& value) {
    const bool plugged = m_phase != Phase::Unplugged;
    if (plugged && name == QLatin1String("devicemodel"))
        value = Model;
    else if (plugged && name == QLatin1String("serial"))
        value = m_serial;
    else
        value.clear();
    return ControlStatus::success();
}

std::optional<qint64> DemoControl::nextDue() const {
    if (!m_clock.isStarted())
        return std::nullopt;
    qint64 due = m_phaseEnds;
    if (m_phase != Phase::Unplugged)
        due = std::min(due, m_nextSignal);
    if (m_callerIdAt)
        due = std::min(due, *m_callerIdAt);
    return due;
}

void DemoControl::runDue(qint64 now) {
    // A new phase first, so that the levels sent at the same moment already show it.
    if (now >= m_phaseEnds)
        changePhase(now);
    if (m_callerIdAt && now >= *m_callerIdAt)
        identifyCaller(now);
    if (m_phase != Phase::Unplugged && now >= m_nextSignal) {
        sendSignalLevels();
        m_nextSignal = now + SignalPeriodMs;
    }
}

void DemoControl::changePhase(qint64 now) {
    switch (m_phase) {
    case Phase::Unplugged:
        plugIn(now);
        break;
    case Phase::Idle:
        if (m_callsLeft > 0) {
            ring(now);
        } else {
            m_phase = Phase::Unplugged;
            m_phaseEnds = now + m_random.bounded(AwayMinMs, AwayMaxMs + 1);
        }
        break;
    case Phase::Ringing:
        m_phase = Phase::Idle;
        m_phaseEnds = now + (m_callsLeft > 0 ? m_random.bounded(QuietMinMs, QuietMaxMs + 1)
                                             : UnplugAfterLastCallMs);
        break;
    }
}

void DemoControl::plugIn(qint64 now) {
    m_phase = Phase::Idle;
    m_phaseEnds = now + m_random.bounded(QuietMinMs, QuietMaxMs + 1);
    m_nextSignal = now;
    m_callsLeft = m_random.bounded(CallsPerVisitMin, CallsPerVisitMax + 1);
}

void DemoControl::ring(qint64 now) {
    m_phase = Phase::Ringing;
    m_phaseEnds = now + RingMs;
    m_ringingLine = otherLine(m_ringingLine);
    m_callerIdAt = now + CallerIdAfterMs;
    --m_callsLeft;
}

void DemoControl::identifyCaller(qint64 now) {
    m_callerIdAt.reset();
    const QString dateTime = m_startTime.addMSecs(now).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    raiseEvent(DispId::OnCallerID,
               {m_serial, QString::number(m_ringingLine), callerNumber(), dateTime, QString()});
}

void DemoControl::sendSignalLevels() {
    QStringList levels;
    for (int line = 1; line <= LineCount; ++line) {
        const bool rings = m_phase == Phase::Ringing && line == m_ringingLine;
        levels << QString::number(rings ? m_random.bounded(12, 31) : m_random.bounded(0, 3));
    }
    // The device has eight level slots; its four lines use the first four.
    while (levels.size() < 8)
        levels << QStringLiteral("0");
    raiseEvent(DispId::OnSignalA, levels);
}

// "0212 555 12 34" or "0532 555 12 34": an area or mobile operator code and seven digits.
QString DemoControl::callerNumber() {
    const bool mobile = m_random.bounded(2) == 1;
    const char* code = mobile ? MobileCodes[m_random.bounded(int(std::size(MobileCodes)))]
                              : LandlineCodes[m_random.bounded(int(std::size(LandlineCodes)))];
    const int exchange = m_random.bounded(200, 1000);
    const int subscriber = m_random.bounded(0, 10000);
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QLatin1String(code))
        .arg(exchange)
        .arg(subscriber / 100, 2, 10, QLatin1Char('0'))
        .arg(subscriber % 100, 2, 10, QLatin1Char('0'));
}

// A line other than the last one that rang (none before the first call), so that the calls move
// between the lines.
int DemoControl::otherLine(int line) {
    if (line == 0)
        return 1 + m_random.bounded(LineCount);
    const int next = 1 + m_random.bounded(LineCount - 1);
    return next >= line ? next + 1 : next;
}
