#include "device/mqtt/MqttClient.h"

#include "platform/Exceptions.h"

#include <QMetaObject>

namespace mqtt {

MqttClient::MqttClient(BrokerSettings broker, const QString& clientId, std::optional<Will> will,
                       Session session, QObject* parent)
    : QObject(parent) {
    try {
        m_module = &mosquittoModule();
        m_connection =
            m_module->connection(broker, clientId, will, session == Session::Clean, events());
    } catch (const EControlError& error) {
        m_unavailable = error.message();
    }
}

// The connection goes first, so that nothing it learns is told to a client that has gone.
MqttClient::~MqttClient() {
    m_connection.reset();
}

// Each event is handed to the client's own thread; one that arrives after the client has gone is
// dropped with it.
MosquittoModule::Events MqttClient::events() {
    auto later = [this](auto action) {
        QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
    };
    return {
        .answered = [this,
                     later](int result) { later([this, result] { acceptedByBroker(result); }); },
        .lost = [this, later] { later([this] { connectionLost(); }); },
        .failed = [this, later](
                      const QString& reason) { later([this, reason] { emit failed(reason); }); },
        .published =
            [this, later](int messageId) {
                later([this, messageId] { emit published(messageId); });
            },
        .received =
            [this, later](const QString& topic, const QByteArray& payload, bool retained) {
                later([this, topic, payload, retained] {
                    emit messageReceived(topic, payload, retained);
                });
            },
    };
}

QString MqttClient::start() {
    return m_connection ? m_connection->start() : m_unavailable;
}

int MqttClient::publish(const QString& topic, const QByteArray& payload, int qos, bool retain) {
    return m_connection ? m_connection->publish(topic, payload, qos, retain) : -1;
}

bool MqttClient::publishBeforeLeaving(const QString& topic, const QByteArray& payload,
                                      int timeoutMs) {
    return m_connection && m_connection->publishBeforeLeaving(topic, payload, timeoutMs);
}

void MqttClient::subscribe(const QString& topic, int qos) {
    if (m_connection)
        m_connection->subscribe(topic, qos);
}

void MqttClient::acceptedByBroker(int result) {
    if (result != 0) {
        emit failed(m_module->connackText(result));
        return;
    }
    m_connected = true;
    emit connected();
}

void MqttClient::connectionLost() {
    const bool was = m_connected;
    m_connected = false;
    if (was)
        emit disconnected();
}

} // namespace mqtt
