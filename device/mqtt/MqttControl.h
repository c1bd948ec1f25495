#pragma once

#include "device/CallerIdControl.h"
#include "device/DeviceArgument.h"
#include "device/mqtt/MqttClient.h"

#include <QString>

#include <deque>
#include <memory>
#include <set>

namespace mqtt {

// Another machine's device, read from the topics its program publishes on a broker: its calls,
// its model and serial while its status says it is connected, its line levels. A call already
// handed over (a QoS 1 message the broker delivers again) is not raised twice, and nothing from
// before this control started is raised as new: the session is clean and retained calls are
// passed over. The first failure to reach the broker (a wrong password, an untrusted certificate,
// a name that does not resolve) is told once in the message panel.
class MqttControl : public CallerIdControl {
    Q_OBJECT
public:
    // broker holds the host and port; stem is TOPIC/SERIAL.
    MqttControl(BrokerSettings broker, QString stem);

    ControlStatus putProperty201(bool value) override;
    ControlStatus startMonitoring() override;
    ControlStatus getParameter(const QString& name, QString& value) override;

private:
    void subscribe();
    void receive(const QString& topic, const QByteArray& payload, bool retained);
    void receiveCall(const QByteArray& payload);
    void receiveStatus(const QByteArray& payload);
    void receiveLevels(const QByteArray& payload);
    bool seenBefore(qint64 id);
    void reportOnce(const QString& reason);

    BrokerSettings m_broker;
    QString m_stem;
    std::unique_ptr<MqttClient> m_client;
    bool m_deviceConnected = false;
    bool m_failureTold = false;
    QString m_model;
    QString m_serial;
    // The ids of the latest calls raised, oldest first, and the same as a set to look them up.
    std::deque<qint64> m_recentIds;
    std::set<qint64> m_recentIdSet;
};

// mqtt://HOST[:PORT]/TOPIC/SERIAL (the argument is what follows "mqtt:"). The settings file's
// [mqtt] group gives the user name, password and TLS where it names the same host. Throws
// EControlError for a malformed argument.
std::unique_ptr<CallerIdControl> makeMqttControl(const DeviceArgument& setting);

} // namespace mqtt
