#include "device/modem/FoundModemControl.h"

#include <utility>

namespace modem {

FoundModemControl::FoundModemControl(PortRoots roots, ModemTimings timings)
    : m_roots(std::move(roots))
    , m_timings(timings) {
    m_search.reset(QThread::create(&FoundModemControl::search, this));
    m_search->start();
}

FoundModemControl::~FoundModemControl() {
    {
        // Under the lock: a modem found from now on is not started.
        std::lock_guard lock(m_mutex);
        m_stop = true;
        if (m_modem)
            m_modem->stop();
    }
    m_search->wait();
    // Before this object goes: the modem's events come through it.
    std::lock_guard lock(m_mutex);
    m_modem.reset();
}

// Under the lock, so that the value the search hands a modem just found is never an older one.
ControlStatus FoundModemControl::putProperty201(bool value) {
    std::lock_guard lock(m_mutex);
    m_reportBroken = value;
    return m_modem ? m_modem->putProperty201(value) : ControlStatus::success();
}

ControlStatus FoundModemControl::startMonitoring() {
    ModemControl* found = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_monitoring = true;
        found = m_modem.get();
    }
    // A modem found before monitoring was asked for starts now, as a chosen one does.
    return found ? found->startMonitoring() : ControlStatus::success();
}

ControlStatus FoundModemControl::getParameter(const QString& name, QString& value) {
    ModemControl* found = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!m_pendingFault.isEmpty())
            return ControlStatus::failure(std::exchange(m_pendingFault, QString()));
        found = m_modem.get();
    }
    if (found)
        return found->getParameter(name, value);
    value.clear();
    return ControlStatus::success();
}

bool FoundModemControl::searching() const {
    return m_searching;
}

// On the worker thread.
void FoundModemControl::search() {
    if (const std::optional<FoundModem> found =
            firstCallerIdModem(m_roots, [this] { return m_stop.load(); }))
        takeModem(*found);
    m_searching = false;
}

// Still on the worker thread, so that the modem's start-up conversation keeps off the GUI thread
// too.
void FoundModemControl::takeModem(const FoundModem& found) {
    auto control =
        std::make_unique<ModemControl>(QList<PortAddress>{PortAddress{found.port}}, m_timings);
    ModemControl* modem = control.get();
    bool monitoring = false;
    {
        // What the host asked for before the modem was there. Any call it makes from now on
        // reaches the modem itself; a second StartMonitoring returns at once.
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        // Its events travel to the thread this control lives on.
        control->moveToThread(thread());
        control->advise(this);
        control->putProperty201(m_reportBroken);
        monitoring = m_monitoring;
        m_modem = std::move(control);
    }
    if (!monitoring)
        return;
    const ControlStatus started = modem->startMonitoring();
    if (!started.ok) {
        std::lock_guard lock(m_mutex);
        m_pendingFault = started.description;
    }
}

void FoundModemControl::invoke(int dispId, const QStringList& args) {
    if (EventSink* host = sink())
        host->invoke(dispId, args);
}

} // namespace modem
