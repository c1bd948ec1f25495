#pragma once

#include "device/CallerIdControl.h"

#include <QByteArray>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

// The host of the caller-ID control on the main window. It creates the control by its class
// identifier, hands it the stored state on first use, forwards the operations (a failing status
// becomes an EControlError), and delivers the control's events by dispatch identifier to the
// handler bound at that place, through the dispatch guard.
class TOrvex : public QWidget, private EventSink {
    Q_OBJECT
public:
    using TOrvexOnCallerID = std::function<void(QObject* ASender, const QString& DeviceID,
                                                const QString& Line, const QString& PhoneNumber,
                                                const QString& DateTime, const QString& OtherText)>;
    using TOrvexOnSignalA =
        std::function<void(QObject* ASender, const QString& Level1, const QString& Level2,
                           const QString& Level3, const QString& Level4, const QString& Level5,
                           const QString& Level6, const QString& Level7, const QString& Level8)>;
    // A bound event handler: the host as sender, then the event's arguments.
    using EventHandler = std::function<void(QObject* ASender, const QStringList& args)>;

    // Throws EControlError when no control is registered for classId.
    explicit TOrvex(QWidget* parent, const QString& classId);
    ~TOrvex() override;

    void StartMonitoring();
    QString GetParameter(const QString& name);
    void putProperty201(bool value);

    void setOnCallerID(TOrvexOnCallerID handler);
    void setOnSignalA(TOrvexOnSignalA handler);
    // Binds any of the dispatch identifiers 201 to 210; an empty handler unbinds.
    void bindEvent(int dispId, EventHandler handler);

    // The stored state handed to the control on first use.
    static QByteArray controlData();

    CallerIdControl* control() const { return m_control.get(); }

private:
    void invoke(int dispId, const QStringList& args) override;
    CallerIdControl& defaultInterface();
    void check(const ControlStatus& status);

    std::unique_ptr<CallerIdControl> m_control;
    bool m_stateLoaded = false;
    std::array<EventHandler, DispId::Last - DispId::First + 1> m_events;
};
