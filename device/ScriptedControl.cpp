#include "device/ScriptedControl.h"

namespace {

bool isFailOrOk(const ScriptLine& line) {
    return line.verb == ScriptVerb::Fail || line.verb == ScriptVerb::Ok;
}

} // namespace

ScriptedControl::ScriptedControl(QList<ScriptLine> script)
    : m_script(std::move(script)) {
    for (const ScriptLine& line : m_script) {
        if (line.ms > 0)
            break;
        if (isFailOrOk(line))
            apply(line);
    }
}

std::unique_ptr<ScriptedControl> ScriptedControl::fromFile(const QByteArray& fileName) {
    return std::make_unique<ScriptedControl>(script::readFile(fileName));
}

ControlStatus ScriptedControl::putProperty201(bool) {
    return failureOf(ScriptOperation::Property201);
}

ControlStatus ScriptedControl::startMonitoring() {
    const ControlStatus status = failureOf(ScriptOperation::Start);
    if (status.ok)
        m_clock.start();
    return status;
}

ControlStatus ScriptedControl::getParameter(const QString& name, QString& value) {
    if (name == QLatin1String("devicemodel")) {
        const ControlStatus status = failureOf(ScriptOperation::DeviceModel);
        if (status.ok)
            value = m_clock.isStarted() ? m_model : QString();
        return status;
    }
    if (name == QLatin1String("serial")) {
        const ControlStatus status = failureOf(ScriptOperation::Serial);
        if (status.ok)
            value = m_serial;
        return status;
    }
    value.clear();
    return ControlStatus::success();
}

std::optional<qint64> ScriptedControl::nextDue() const {
    if (m_next == m_script.size())
        return std::nullopt;
    return m_script[m_next].ms;
}

void ScriptedControl::runDue(qint64 now) {
    for (; m_next < m_script.size() && m_script[m_next].ms <= now; ++m_next) {
        const ScriptLine& line = m_script[m_next];
        // Fail and ok at time 0 took effect when the control was made.
        if (line.ms == 0 && isFailOrOk(line))
            continue;
        apply(line);
    }
}

void ScriptedControl::apply(const ScriptLine& line) {
    switch (line.verb) {
    case ScriptVerb::Model:
        m_model = line.args[0];
        break;
    case ScriptVerb::Serial:
        m_serial = line.args[0];
        break;
    case ScriptVerb::Call:
        raiseEvent(DispId::OnCallerID, line.args);
        break;
    case ScriptVerb::Signal:
        raiseEvent(DispId::OnSignalA, line.args);
        break;
    case ScriptVerb::Fail:
        m_failures[line.operation] = line.args[1];
        break;
    case ScriptVerb::Ok:
        m_failures.remove(line.operation);
        break;
    }
}

ControlStatus ScriptedControl::failureOf(ScriptOperation operation) const {
    const auto failure = m_failures.constFind(operation);
    if (failure == m_failures.constEnd())
        return ControlStatus::success();
    return ControlStatus::failure(*failure);
}
