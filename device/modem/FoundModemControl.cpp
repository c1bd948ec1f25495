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
    m_stop = true;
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

// On the worker thread. The modem is set up here too, so that its start-up conversation keeps
// off the GUI thread as well.
void FoundModemControl::search() {
    const std::optional<FoundModem> found =
        firstCallerIdModem(m_roots, [this] { return m_stop.load(); });
    if (found && !m_stop) {
        auto control =
            std::make_unique<ModemControl>(QList<PortAddress>{PortAddress{found->port}}, m_timings);
        // Its events travel to the thread this control lives on.
        control->moveToThread(thread());
        control->advise(this);
        ModemControl* modem = control.get();
        bool monitoring = false;
        {
            // What the host asked for before the modem was there. Any call it makes from now on
            // reaches the modem itself; a second StartMonitoring returns at once.
            std::lock_guard lock(m_mutex);
            m_modem = std::move(control);
            m_modem->putProperty201(m_reportBroken);
            monitoring = m_monitoring;
        }
        if (monitoring) {
            const ControlStatus started = modem->startMonitoring();
            if (!started.ok) {
                std::lock_guard lock(m_mutex);
                m_pendingFault = started.description;
            }
        }
    }
    m_searching = false;
}

void FoundModemControl::invoke(int dispId, const QStringList& args) {
    if (EventSink* host = sink())
        host->invoke(dispId, args);
}

} // namespace modem
