#pragma once

#include "device/CallerIdControl.h"
#include "device/modem/ModemPort.h"

#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace lineaudio {
struct CallerId;
}

namespace modem {

class ReportParser;

// How long the control waits for what. The defaults are the device's; tests shorten them.
struct ModemTimings {
    // Between two attempts to open a port that is gone.
    int retryMs = 500;
    // A report still open ends when the modem has said nothing for this long.
    int reportQuietMs = 1000;
    // A line's meter shows a RING for this long.
    int ringLevelMs = 1000;
    // A modem that has said nothing for this long is asked whether it is still there...
    int probeAfterQuietMs = 10000;
    // ...and counts as gone when it has not answered within this.
    int probeAnswerMs = 2000;
};

// The caller-ID control on modems that report caller ID as text: one modem a line, 1 to 4. Each
// port has a worker thread that starts its modem (ModemStartup) and reads its reports
// (ReportParser); calls and ringing reach the GUI thread as events. A modem measures no line
// level: a line's meter shows 30 for a moment after each RING and 0 otherwise.
//
// StartMonitoring starts every modem and fails with what a modem said if one cannot be started.
// A port that vanishes or stops answering makes the next GetParameter fail once with the reason;
// meanwhile "devicemodel" is empty, and the worker opens the port again until the modem is back.
// Property 201 true also reports messages that fail their checksum, as a diagnostic.
class ModemControl : public CallerIdControl {
    Q_OBJECT
public:
    static constexpr int MaxLines = 4;

    explicit ModemControl(QList<PortAddress> ports, ModemTimings timings = {});
    ~ModemControl() override;

    // Ends the workers' work, a StartMonitoring that waits for them included: the control is
    // about to go. Safe from any thread.
    void stop();

    ControlStatus putProperty201(bool value) override;
    ControlStatus startMonitoring() override;
    ControlStatus getParameter(const QString& name, QString& value) override;

private:
    using Clock = std::chrono::steady_clock;

    // What the control knows of one line's modem; guarded by m_mutex.
    struct Line {
        PortAddress address;
        bool present = false;
        QString model;
        QString usbSerial;
        bool startupDone = false;
        QString startupFailure;
        bool failureTold = false;
        int level = 0;
    };

    void work(int line);
    // Reads the modem's reports until its port fails, with the reason, or the control stops.
    QString monitor(int line, ModemPort& port);
    void raiseCalls(int line, const QList<lineaudio::CallerId>& calls);
    void setLevel(int line, int level);
    void startupFinished(int line, const ControlStatus& status);
    void setPresent(int line, bool present, const QString& model = {}, const QString& serial = {});
    void reportFailure(int line, const QString& description);
    QString serialLocked() const;
    bool waitUntil(Clock::time_point deadline);
    bool stopping();

    const ModemTimings m_timings;
    std::atomic<bool> m_reportBroken{false};
    std::vector<std::unique_ptr<QThread>> m_workers;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Line> m_lines;
    bool m_stop = false;
    bool m_started = false;
    QString m_pendingFault;
};

} // namespace modem
