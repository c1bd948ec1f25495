#include "device/TOrvex.h"

#include "device/ControlData.h"
#include "device/ControlRegistry.h"
#include "platform/DispatchGuard.h"
#include "platform/Exceptions.h"

// The control has no face of its own while the program runs, so the host draws nothing: a small
// transparent square in the status group box.
TOrvex::TOrvex(QWidget* parent, const QString& classId)
    : QWidget(parent)
    , m_control(controls::create(classId)) {
    m_control->advise(this);
}

TOrvex::~TOrvex() {
    m_control->advise(nullptr);
}

void TOrvex::StartMonitoring() {
    check(defaultInterface().startMonitoring());
}

QString TOrvex::GetParameter(const QString& name) {
    QString value;
    check(defaultInterface().getParameter(name, value));
    return value;
}

void TOrvex::putProperty201(bool value) {
    check(defaultInterface().putProperty201(value));
}

void TOrvex::setOnCallerID(TOrvexOnCallerID handler) {
    if (!handler)
        return bindEvent(DispId::OnCallerID, {});
    bindEvent(DispId::OnCallerID, [handler](QObject* sender, const QStringList& args) {
        handler(sender, args.value(0), args.value(1), args.value(2), args.value(3), args.value(4));
    });
}

void TOrvex::setOnSignalA(TOrvexOnSignalA handler) {
    if (!handler)
        return bindEvent(DispId::OnSignalA, {});
    bindEvent(DispId::OnSignalA, [handler](QObject* sender, const QStringList& args) {
        handler(sender, args.value(0), args.value(1), args.value(2), args.value(3), args.value(4),
                args.value(5), args.value(6), args.value(7));
    });
}

void TOrvex::bindEvent(int dispId, EventHandler handler) {
    if (dispId >= DispId::First && dispId <= DispId::Last)
        m_events[dispId - DispId::First] = std::move(handler);
}

QByteArray TOrvex::controlData() {
    ControlData data;
    data.objectName = QStringLiteral("Orvex");
    data.className = QStringLiteral("TOrvex");
    data.properties = {
        {"Left", "280"},
        {"Top", "80"},
        {"Width", "26"},
        {"Height", "26"},
        {"AutoSize", "True"},
        {"Caption", "Orvex"},
        {"Color", "clBtnFace"},
        {"Font.Charset", "TURKISH_CHARSET"},
        {"Font.Color", "clWindowText"},
        {"Font.Height", "-29"},
        {"Font.Name", "Arial"},
        {"Font.Style", "[fsBold]"},
        {"OldCreateOrder", "False"},
        {"PixelsPerInch", "114"},
        {"TextHeight", "34"},
    };
    return data.toBytes();
}

// Always reports success to the control: unbound and unknown events are ignored, and an error in
// a handler goes to the application's exception event through the guard.
void TOrvex::invoke(int dispId, const QStringList& args) {
    if (dispId < DispId::First || dispId > DispId::Last)
        return;
    // A copy, so that a handler that rebinds its own event still runs to its end.
    const EventHandler handler = m_events[dispId - DispId::First];
    if (handler)
        dispatch::guarded([&] { handler(this, args); });
}

CallerIdControl& TOrvex::defaultInterface() {
    if (!m_stateLoaded) {
        m_stateLoaded = true;
        m_control->loadControlData(controlData());
    }
    return *m_control;
}

void TOrvex::check(const ControlStatus& status) {
    if (!status.ok)
        throw EControlError(status.failureText());
}
