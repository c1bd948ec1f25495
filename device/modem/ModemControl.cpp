#include "device/modem/ModemControl.h"

#include "device/lineaudio/CallerIdText.h"
#include "device/lineaudio/SourceIdentity.h"
#include "device/modem/ModemStartup.h"
#include "device/modem/ReportParser.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace modem {

namespace {

// OnSignalA always carries eight levels; lines without a modem report 0.
constexpr int EventLevels = 8;
constexpr int RingLevel = 30;
// How long a worker may stay deaf to the control stopping.
constexpr int StopLatencyMs = 100;

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

} // namespace

ModemControl::ModemControl(QList<PortAddress> ports, ModemTimings timings)
    : m_timings(timings) {
    for (PortAddress& address : ports) {
        Line line;
        line.address = std::move(address);
        m_lines.push_back(std::move(line));
    }
}

ModemControl::~ModemControl() {
    stop();
    for (const auto& worker : m_workers)
        worker->wait();
}

void ModemControl::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

ControlStatus ModemControl::putProperty201(bool value) {
    m_reportBroken = value;
    return ControlStatus::success();
}

// Every modem is started here, so that one that cannot be started fails this call.
ControlStatus ModemControl::startMonitoring() {
    {
        std::lock_guard lock(m_mutex);
        if (m_started)
            return ControlStatus::success();
        m_started = true;
    }
    for (int line = 0; line < int(m_lines.size()); ++line) {
        m_workers.emplace_back(QThread::create(&ModemControl::work, this, line));
        m_workers.back()->start();
    }
    std::unique_lock lock(m_mutex);
    // A worker that sees the control stop before its first attempt finishes none.
    m_wake.wait(lock, [this] {
        return m_stop || std::all_of(m_lines.begin(), m_lines.end(),
                                     [](const Line& line) { return line.startupDone; });
    });
    if (m_stop)
        return ControlStatus::failure(QStringLiteral("başlatılmadı: program kapanıyor"));
    QStringList failures;
    for (const Line& line : m_lines)
        if (!line.startupFailure.isEmpty())
            failures << line.startupFailure;
    if (failures.isEmpty())
        return ControlStatus::success();
    return ControlStatus::failure(failures.join(QStringLiteral("; ")));
}

ControlStatus ModemControl::getParameter(const QString& name, QString& value) {
    std::lock_guard lock(m_mutex);
    if (!m_pendingFault.isEmpty())
        return ControlStatus::failure(std::exchange(m_pendingFault, QString()));
    const bool present =
        std::all_of(m_lines.begin(), m_lines.end(), [](const Line& line) { return line.present; });
    if (name == QLatin1String("devicemodel")) {
        value = present ? m_lines.front().model : QString();
    } else if (name == QLatin1String("serial")) {
        value = present ? serialLocked() : QString();
    } else {
        return ControlStatus::failure(QStringLiteral("Bilinmeyen parametre: %1").arg(name));
    }
    return ControlStatus::success();
}

// The worker of one line: starts its modem until it starts, reads it until it fails, and again.
void ModemControl::work(int line) {
    ModemPort port(m_lines[size_t(line)].address);
    bool first = true;
    while (!stopping()) {
        ControlStatus status = port.open();
        StartupResult started;
        if (status.ok) {
            started = startModem(port, [this] { return stopping(); });
            status = started.status;
        }
        if (status.ok) {
            const QString model = !started.model.isEmpty()       ? started.model
                                  : !port.usbProduct().isEmpty() ? port.usbProduct()
                                                                 : QStringLiteral("Modem");
            setPresent(line, true, model, port.usbSerial());
        }
        if (first)
            startupFinished(line, status);
        else if (!status.ok)
            reportFailure(line, status.description);
        first = false;
        if (!status.ok) {
            port.close();
            waitUntil(Clock::now() + std::chrono::milliseconds(m_timings.retryMs));
            continue;
        }
        const QString failure = monitor(line, port);
        port.close();
        // Gone before the failure is told, so that whoever hears of it finds the device absent.
        setPresent(line, false);
        // A modem pulled out while the line rang leaves no ringing meter behind.
        setLevel(line, 0);
        if (!failure.isEmpty())
            reportFailure(line, failure);
    }
}

QString ModemControl::monitor(int line, ModemPort& port) {
    using std::chrono::milliseconds;
    constexpr Clock::time_point Never = Clock::time_point::max();
    ReportParser parser;
    Clock::time_point lastHeard = Clock::now();
    Clock::time_point ringEnds = Never;
    Clock::time_point probeAnswerDue = Never;
    while (!stopping()) {
        const Clock::time_point reportEnds =
            parser.pending() ? lastHeard + milliseconds(m_timings.reportQuietMs) : Never;
        const Clock::time_point probeDue =
            probeAnswerDue != Never ? probeAnswerDue
                                    : lastHeard + milliseconds(m_timings.probeAfterQuietMs);
        const Clock::time_point next =
            std::min({Clock::now() + milliseconds(StopLatencyMs), reportEnds, ringEnds, probeDue});
        const ModemPort::Read read = port.readLine(millisecondsUntil(next));
        if (read.outcome == ModemPort::Read::Outcome::Failed)
            return port.failure();
        const Clock::time_point now = Clock::now();
        if (read.outcome == ModemPort::Read::Outcome::Line) {
            lastHeard = now;
            probeAnswerDue = Never;
            if (read.line.trimmed() == "RING") {
                ringEnds = now + milliseconds(m_timings.ringLevelMs);
                setLevel(line, RingLevel);
            }
            if (!read.overlong)
                raiseCalls(line, parser.takeLine(read.line));
        }
        if (parser.pending() && now >= lastHeard + milliseconds(m_timings.reportQuietMs))
            raiseCalls(line, parser.finish());
        if (now >= ringEnds) {
            ringEnds = Never;
            setLevel(line, 0);
        }
        if (now >= probeAnswerDue)
            return QStringLiteral("%1 üzerindeki modem yanıt vermeyi bıraktı")
                .arg(port.address().path);
        if (probeAnswerDue == Never &&
            now >= lastHeard + milliseconds(m_timings.probeAfterQuietMs)) {
            if (!port.send("AT"))
                return port.failure();
            probeAnswerDue = now + milliseconds(m_timings.probeAnswerMs);
        }
    }
    return {};
}

void ModemControl::raiseCalls(int line, const QList<lineaudio::CallerId>& calls) {
    QString serial;
    {
        std::lock_guard lock(m_mutex);
        serial = serialLocked();
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (const lineaudio::CallerId& call : calls)
        if (call.intact || m_reportBroken)
            raiseEvent(DispId::OnCallerID,
                       lineaudio::callertext::eventArguments(serial, line + 1, call, now, now));
}

// Raised only when a line's level changes: the rings of one call keep it at 30.
void ModemControl::setLevel(int line, int level) {
    QStringList levels;
    {
        std::lock_guard lock(m_mutex);
        if (m_lines[size_t(line)].level == level)
            return;
        m_lines[size_t(line)].level = level;
        for (int i = 0; i < EventLevels; ++i)
            levels << QString::number(i < int(m_lines.size()) ? m_lines[size_t(i)].level : 0);
    }
    raiseEvent(DispId::OnSignalA, levels);
}

void ModemControl::startupFinished(int line, const ControlStatus& status) {
    {
        std::lock_guard lock(m_mutex);
        Line& state = m_lines[size_t(line)];
        state.startupDone = true;
        state.startupFailure = status.ok ? QString() : status.description;
        // StartMonitoring tells this failure; the attempts that follow do not tell it again.
        state.failureTold = !status.ok;
    }
    m_wake.notify_all();
}

void ModemControl::setPresent(int line, bool present, const QString& model, const QString& serial) {
    std::lock_guard lock(m_mutex);
    Line& state = m_lines[size_t(line)];
    state.present = present;
    state.model = model;
    state.usbSerial = serial;
    if (present)
        state.failureTold = false;
}

// A modem that fails is told once, through the next operation; while it stays away, the failures
// of the attempts to start it again are not told.
void ModemControl::reportFailure(int line, const QString& description) {
    std::lock_guard lock(m_mutex);
    Line& state = m_lines[size_t(line)];
    if (state.failureTold)
        return;
    state.failureTold = true;
    m_pendingFault = m_pendingFault.isEmpty() ? description
                                              : m_pendingFault + QStringLiteral("; ") + description;
}

// The first modem's USB serial number, or an identifier that stays the same for the same ports.
QString ModemControl::serialLocked() const {
    if (!m_lines.front().usbSerial.isEmpty())
        return m_lines.front().usbSerial;
    QStringList paths;
    for (const Line& line : m_lines)
        paths << line.address.path;
    return lineaudio::stableIdentifier(QStringLiteral("MODEM"), paths.join(u','));
}

bool ModemControl::waitUntil(Clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_until(lock, deadline, [this] { return m_stop; });
}

bool ModemControl::stopping() {
    std::lock_guard lock(m_mutex);
    return m_stop;
}

} // namespace modem
