#pragma once

#include "device/BrokerSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

struct mosquitto;
struct mosquitto_message;

namespace mqtt {

// One connection to a broker through libmosquitto. Everything that can wait on the network (the
// name lookup, the connection, the TLS handshake, the retries while the broker is away) runs on
// the client's own thread; nothing on the thread that owns the object ever waits for the broker.
// What the network thread learns reaches this object's signals on the thread the object lives on.
class MqttClient : public QObject {
    Q_OBJECT
public:
    // What the broker publishes, retained, when the connection is lost without a goodbye.
    struct Will {
        QString topic;
        QByteArray payload;
    };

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
    void run(const QByteArray& host);
    int runWhileConnected();
    bool waitBeforeRetry(std::chrono::seconds delay);
    bool stopping();
    void tellFailure(int result);

    static void onConnect(mosquitto* client, void* self, int result);
    static void onDisconnect(mosquitto* client, void* self, int result);
    static void onPublish(mosquitto* client, void* self, int messageId);
    static void onMessage(mosquitto* client, void* self, const mosquitto_message* message);
    static void onLog(mosquitto* client, void* self, int level, const char* text);

    BrokerSettings m_broker;
    mosquitto* m_client = nullptr;
    bool m_connected = false;
    // The network thread; m_stopping ends it, waking it from a wait before the next attempt.
    std::thread m_network;
    std::mutex m_stopMutex;
    std::condition_variable m_stopRequested;
    bool m_stopping = false;
    // Set by the broker's acceptance, so that the next loss starts the retries afresh.
    std::atomic<bool> m_accepted = false;
    // libmosquitto's latest error line (OpenSSL's reason for a failed handshake).
    std::mutex m_errorMutex;
    QString m_lastError;
    // The ids acknowledged while publishBeforeLeaving waits, written on libmosquitto's thread.
    std::mutex m_leavingMutex;
    std::condition_variable m_leavingAcknowledged;
    std::set<int> m_acknowledged;
    bool m_leaving = false;
};

} // namespace mqtt
