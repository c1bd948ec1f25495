#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <mutex>

// What the program needs of a caller-ID device control. A control answers two operations and one
// property with a status, and raises its events by dispatch identifier with text arguments. The
// host (TOrvex) is the only caller; the program above it never knows which control it talks to.

// The outcome of one operation. A failure carries the control's own description of the error; an
// empty description makes the host fall back to the system's message for a failed call.
struct ControlStatus {
    bool ok = true;
    QString description;

    static ControlStatus success() { return {}; }
    static ControlStatus failure(QString description = {}) {
        return {false, std::move(description)};
    }
    // What a failure tells: its description, or the system's text for a failure that brought
    // none.
    QString failureText() const;
};

// Dispatch identifiers of the control's events, in their fixed order.
namespace DispId {
enum : int {
    OnActivate = 201,
    OnClick,
    OnCreate,
    OnDblClick,
    OnDestroy,
    OnDeactivate,
    OnKeyPress,
    OnPaint,
    OnCallerID,
    OnSignalA,
};
constexpr int First = OnActivate;
constexpr int Last = OnSignalA;
} // namespace DispId

// Receives a control's events on the GUI thread, one at a time.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void invoke(int dispId, const QStringList& args) = 0;
};

class CallerIdControl : public QObject {
    Q_OBJECT
public:
    // Dispatch identifier of the boolean property that the program puts before monitoring starts.
    static constexpr int Property201 = 201;

    ~CallerIdControl() override = default;

    // The host's stored state for the control, handed over once before first use.
    virtual void loadControlData(const QByteArray& data) { Q_UNUSED(data); }

    virtual ControlStatus putProperty201(bool value) = 0;
    virtual ControlStatus startMonitoring() = 0;
    virtual ControlStatus getParameter(const QString& name, QString& value) = 0;

    void advise(EventSink* sink) { m_sink = sink; }

    // Events raised at one go reach the sink this many at a time at most, and for no longer than
    // this (one event at least), with the event loop (the window's painting, a screen reader's
    // questions) running between.
    static constexpr int EventsPerSlice = 50;
    static constexpr int SliceMilliseconds = 10;
    // Events raised and not yet delivered: a burst still being handed over, slice by slice.
    bool eventsWaiting() const;
    // Asked before each slice: how many milliseconds it should wait first (0: none). The program
    // holds a burst this way while a screen reader reads the window.
    using SliceHold = std::function<int()>;
    static void setSliceHold(SliceHold hold);

protected:
    bool event(QEvent* event) override;

    // Safe from any thread: the event travels through the event loop to the thread this control
    // lives on (the GUI thread) and reaches the sink there, in the order raised. Many at once (a
    // script's thousands of calls due at one instant) arrive in slices, so that the window stays
    // responsive and paints as they come.
    void raiseEvent(int dispId, QStringList args);
    // The host's sink, for a control that must deliver an event at once on the GUI thread.
    EventSink* sink() const { return m_sink; }

private:
    struct PendingEvent {
        int dispId = 0;
        QStringList args;
    };
    void deliverSlice();

    EventSink* m_sink = nullptr;
    mutable std::mutex m_pendingMutex;
    std::deque<PendingEvent> m_pending;
    bool m_deliveryScheduled = false;
};
