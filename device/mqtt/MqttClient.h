#pragma once

#include "device/BrokerSettings.h"
#include "device/mqtt/MosquittoModule.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace mqtt {

// One connection to a broker through libmosquitto. Everything that can wait on the network (the
// name lookup, the connection, the TLS handshake, the retries while the broker is away) runs on
// the client's own thread; nothing on the thread that owns the object ever waits for the broker.
// What the network thread learns reaches this object's signals on the thread the object lives on.
// libmosquitto is in the mqtt module, which the first client loads: where it cannot be loaded,
// start() says so.
class MqttClient : public QObject {
    Q_OBJECT
public:
    // What the broker publishes, retained, when the connection is lost without a goodbye.
    using Will = MosquittoModule::Will;

    // A clean session starts afresh on every connection; a kept one has the broker hold its
    // subscriptions and its undelivered messages while it is away.
    enum class Session { Clean, Kept };

    // An empty clientId has libmosquitto make one up (a clean session only).
    MqttClient(BrokerSettings broker, const QString& clientId, std::optional<Will> will,
               Session session = Session::Clean, QObject* parent = nullptr);
    ~MqttClient() override;
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Starts connecting on the client's thread and returns at once; an empty answer where it has
    // begun, else why it cannot (a TLS file that cannot be read, ...). The password never appears
    // in the answer. Once started, a client is not started again.
    QString start();

    // Hands a message to libmosquitto and answers its message id, or -1 where it was refused.
    // A QoS 1 message handed over is libmosquitto's to deliver: it sends it again after a
    // reconnection until the broker acknowledges it (published()).
    int publish(const QString& topic, const QByteArray& payload, int qos, bool retain);
    // A retained QoS 1 message that must reach the broker before the client goes (the goodbye):
    // waits for its acknowledgement, at most timeoutMs; false where it did not come.
    bool publishBeforeLeaving(const QString& topic, const QByteArray& payload, int timeoutMs);
    void subscribe(const QString& topic, int qos);
    bool isConnected() const { return m_connected; }

signals:
    void connected();
    void disconnected();
    // An attempt to connect failed: the name did not resolve, the broker could not be reached or
    // refused the user, the TLS handshake failed (an unknown authority, another host's
    // certificate), ... in libmosquitto's and OpenSSL's words, never with the password. Raised
    // for each failed attempt; the client goes on trying.
    void failed(const QString& reason);
    // The broker has acknowledged the message (QoS 1), or it has gone out (QoS 0).
    void published(int messageId);
    void messageReceived(const QString& topic, const QByteArray& payload, bool retained);

private:
    MosquittoModule::Events events();
    void acceptedByBroker(int result);
    void connectionLost();

    const MosquittoModule* m_module = nullptr;
    std::unique_ptr<MosquittoModule::Connection> m_connection;
    // Why there is no connection: the module could not be loaded.
    QString m_unavailable;
    bool m_connected = false;
};

} // namespace mqtt
