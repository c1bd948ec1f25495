#include "device/CallerIdControl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

namespace {

// What the system says of a failed call that brought no description of its own.
const QString UnspecifiedError = QStringLiteral("Belirtilmemiş hata");

// Asks the control to deliver its next slice. It is posted at low priority, so that the events
// already waiting, the window's repaints among them, are handled first.
const QEvent::Type DeliverSlice = QEvent::Type(QEvent::registerEventType());

void postDeliverSlice(QObject* control) {
    QCoreApplication::postEvent(control, new QEvent(DeliverSlice), Qt::LowEventPriority);
}

CallerIdControl::SliceHold& sliceHold() {
    static CallerIdControl::SliceHold hold;
    return hold;
}

} // namespace

QString ControlStatus::failureText() const {
    return description.isEmpty() ? UnspecifiedError : description;
}

void CallerIdControl::raiseEvent(int dispId, QStringList args) {
    std::lock_guard lock(m_pendingMutex);
    m_pending.push_back({dispId, std::move(args)});
    if (m_deliveryScheduled)
        return;
    m_deliveryScheduled = true;
    postDeliverSlice(this);
}

bool CallerIdControl::eventsWaiting() const {
    std::lock_guard lock(m_pendingMutex);
    return !m_pending.empty();
}

void CallerIdControl::setSliceHold(SliceHold hold) {
    sliceHold() = std::move(hold);
}

bool CallerIdControl::event(QEvent* event) {
    if (event->type() != DeliverSlice)
        return QObject::event(event);
    if (const int hold = sliceHold() ? sliceHold()() : 0; hold > 0) {
        QTimer::singleShot(hold, Qt::PreciseTimer, this, [this] { postDeliverSlice(this); });
        return true;
    }
    deliverSlice();
    return true;
}

void CallerIdControl::deliverSlice() {
    QElapsedTimer slice;
    slice.start();
    for (int delivered = 0;
         delivered < EventsPerSlice && (delivered == 0 || slice.elapsed() < SliceMilliseconds);
         ++delivered) {
        PendingEvent event;
        {
            std::lock_guard lock(m_pendingMutex);
            if (m_pending.empty()) {
                m_deliveryScheduled = false;
                return;
            }
            event = std::move(m_pending.front());
            m_pending.pop_front();
        }
        // Looked up for each event: a handler may unbind the sink.
        if (m_sink)
            m_sink->invoke(event.dispId, event.args);
    }
    postDeliverSlice(this);
}
