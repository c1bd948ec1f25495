#pragma once

#include "device/CallerIdControl.h"
#include "device/modem/ModemControl.h"
#include "device/modem/ModemSearch.h"

#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

namespace modem {

// The control for when no device is chosen: the first USB modem that switches caller-ID reporting
// on. Trying the modems takes seconds (a silent one is waited for), so a worker thread searches
// while the window is already up. Until a modem is found, and for good where none is, the device
// is absent, as with no device at all. The modem found then gets every operation, those that came
// before it included (property 201 and StartMonitoring), and its events, as if it had been chosen.
class FoundModemControl : public CallerIdControl, private EventSink {
    Q_OBJECT
public:
    explicit FoundModemControl(PortRoots roots = {}, ModemTimings timings = {});
    // Returns promptly, mid-search too: the search, and the start-up of the modem it found, give
    // up between a modem's commands.
    ~FoundModemControl() override;

    ControlStatus putProperty201(bool value) override;
    ControlStatus startMonitoring() override;
    ControlStatus getParameter(const QString& name, QString& value) override;

    // Whether the search still goes on (no modem found yet, ports left to try).
    bool searching() const;

private:
    void search();
    void takeModem(const FoundModem& found);
    // The modem's events, on the GUI thread, on their way to the host.
    void invoke(int dispId, const QStringList& args) override;

    const PortRoots m_roots;
    const ModemTimings m_timings;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_searching{true};
    std::unique_ptr<QThread> m_search;

    std::mutex m_mutex;
    // Set once by the search and kept until the end; from then on every operation is the modem's.
    std::unique_ptr<ModemControl> m_modem;
    bool m_reportBroken = false;
    bool m_monitoring = false;
    // The modem's failure to start, told by the next GetParameter.
    QString m_pendingFault;
};

} // namespace modem
