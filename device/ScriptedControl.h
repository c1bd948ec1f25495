#pragma once

#include "device/CallerIdControl.h"
#include "device/ScriptParser.h"
#include "device/SessionClock.h"

#include <QList>
#include <QMap>

#include <memory>

// A device session played from a script (CALLERID_DEVICE=script:FILE). Each line happens at its
// time after StartMonitoring; after the last line the device keeps its last state.
//
// The fail and ok lines at time 0 are in force from the start, before StartMonitoring, since the
// program puts property 201 and starts monitoring before any time has passed; that is how a script
// makes those two fail. Until StartMonitoring succeeds the device reports no model. A failed
// StartMonitoring leaves the session stopped.
class ScriptedControl : public CallerIdControl, private SessionTimeline {
    Q_OBJECT
public:
    explicit ScriptedControl(QList<ScriptLine> script);
    // The script file that CALLERID_DEVICE=script:FILE names (fileName is that FILE, as bytes).
    // Throws EControlError when the file cannot be read or is malformed.
    static std::unique_ptr<ScriptedControl> fromFile(const QByteArray& fileName);

    ControlStatus putProperty201(bool value) override;
    ControlStatus startMonitoring() override;
    ControlStatus getParameter(const QString& name, QString& value) override;

    // The session's time; tests make it manual and move it themselves.
    SessionClock& clock() { return m_clock; }

private:
    std::optional<qint64> nextDue() const override;
    void runDue(qint64 now) override;
    void apply(const ScriptLine& line);
    ControlStatus failureOf(ScriptOperation operation) const;

    QList<ScriptLine> m_script;
    qsizetype m_next = 0;
    SessionClock m_clock{*this};
    QString m_model;
    QString m_serial;
    QMap<ScriptOperation, QString> m_failures;
};
