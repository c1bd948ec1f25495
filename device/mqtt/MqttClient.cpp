#include "device/mqtt/MqttClient.h"

#include <QMetaObject>

#include <mosquitto.h>

#include <algorithm>
#include <chrono>

namespace mqtt {

namespace {

constexpr int KeepAliveSeconds = 30;
// While the broker is away, the client tries again after 1 s, doubling up to 30 s.
constexpr std::chrono::seconds ReconnectFirst{1};
constexpr std::chrono::seconds ReconnectMost{30};
// The longest the network thread waits on its socket before it looks at m_stopping again.
constexpr int LoopTimeoutMs = 1000;
// Where TLS is asked for without a file of trusted certificates, the system's own.
const char* const SystemCertificates = "/etc/ssl/certs";
// The broker's certificate is checked against the trusted authorities (and its name against the
// host) by OpenSSL's SSL_VERIFY_PEER.
constexpr int VerifyPeer = 1;

void initialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString errorText(int result) {
    return QString::fromUtf8(mosquitto_strerror(result));
}

// Runs on this object's thread, or not at all where the object is gone by then.
template <class Action>
void later(void* self, Action&& action) {
    QMetaObject::invokeMethod(static_cast<MqttClient*>(self), std::forward<Action>(action),
                              Qt::QueuedConnection);
}

} // namespace

MqttClient::MqttClient(BrokerSettings broker, const QString& clientId, std::optional<Will> will,
                       Session session, QObject* parent)
    : QObject(parent)
    , m_broker(std::move(broker)) {
    initialiseLibrary();
    // An empty id is libmosquitto's to make up (a clean session only).
    const QByteArray id = clientId.toUtf8();
    m_client =
        mosquitto_new(id.isEmpty() ? nullptr : id.constData(), session == Session::Clean, this);
    if (!m_client)
        return;
    mosquitto_connect_callback_set(m_client, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(m_client, &MqttClient::onDisconnect);
    mosquitto_publish_callback_set(m_client, &MqttClient::onPublish);
    mosquitto_message_callback_set(m_client, &MqttClient::onMessage);
    mosquitto_log_callback_set(m_client, &MqttClient::onLog);
    // Our own thread runs the network; the owner's thread only queues what it publishes.
    mosquitto_threaded_set(m_client, true);
    if (will) {
        const QByteArray topic = will->topic.toUtf8();
        mosquitto_will_set(m_client, topic.constData(), int(will->payload.size()),
                           will->payload.constData(), 1, true);
    }
}

MqttClient::~MqttClient() {
    if (!m_client)
        return;
    if (m_network.joinable()) {
        // A goodbye first, so that the broker keeps the last will to itself; it also wakes the
        // thread from its socket. A name lookup in progress is waited for.
        mosquitto_disconnect(m_client);
        {
            const std::lock_guard lock(m_stopMutex);
            m_stopping = true;
        }
        m_stopRequested.notify_all();
        m_network.join();
    }
    mosquitto_destroy(m_client);
}

QString MqttClient::start() {
    if (!m_client)
        return QStringLiteral("libmosquitto could not make a client");
    if (m_network.joinable())
        return {};
    if (!m_broker.username.isEmpty()) {
        const QByteArray username = m_broker.username.toUtf8();
        const QByteArray password = m_broker.password.toUtf8();
        const int result = mosquitto_username_pw_set(
            m_client, username.constData(), password.isEmpty() ? nullptr : password.constData());
        if (result != MOSQ_ERR_SUCCESS)
            return errorText(result);
    }
    if (m_broker.tls) {
        const QByteArray caFile = m_broker.caFile.toUtf8();
        int result = mosquitto_tls_set(m_client, caFile.isEmpty() ? nullptr : caFile.constData(),
                                       caFile.isEmpty() ? SystemCertificates : nullptr, nullptr,
                                       nullptr, nullptr);
        // Said outright rather than left to libmosquitto's defaults: the broker must show a
        // certificate of a trusted authority, issued for the host it is reached by.
        if (result == MOSQ_ERR_SUCCESS)
            result = mosquitto_tls_opts_set(m_client, VerifyPeer, nullptr, nullptr);
        if (result == MOSQ_ERR_SUCCESS)
            result = mosquitto_tls_insecure_set(m_client, false);
        if (result != MOSQ_ERR_SUCCESS)
            return QStringLiteral("TLS: ") + errorText(result);
    }
    m_network = std::thread([this, host = m_broker.host.toUtf8()] { run(host); });
    return {};
}

void MqttClient::run(const QByteArray& host) {
    int result =
        mosquitto_connect_async(m_client, host.constData(), m_broker.port, KeepAliveSeconds);
    std::chrono::seconds delay = ReconnectFirst;
    while (!stopping()) {
        if (result == MOSQ_ERR_SUCCESS)
            result = runWhileConnected();
        if (stopping()) {
            // The goodbye, where the loop stopped before it went out.
            mosquitto_loop_write(m_client, 1);
            return;
        }
        tellFailure(result);
        if (m_accepted.exchange(false))
            delay = ReconnectFirst;
        if (!waitBeforeRetry(delay))
            return;
        delay = std::min(delay * 2, ReconnectMost);
        result = mosquitto_reconnect_async(m_client);
    }
}

int MqttClient::runWhileConnected() {
    int result = MOSQ_ERR_SUCCESS;
    while (result == MOSQ_ERR_SUCCESS && !stopping())
        result = mosquitto_loop(m_client, LoopTimeoutMs, 1);
    return result;
}

bool MqttClient::waitBeforeRetry(std::chrono::seconds delay) {
    std::unique_lock lock(m_stopMutex);
    return !m_stopRequested.wait_for(lock, delay, [this] { return m_stopping; });
}

bool MqttClient::stopping() {
    const std::lock_guard lock(m_stopMutex);
    return m_stopping;
}

void MqttClient::tellFailure(int result) {
    // A refusal in the broker's answer is told by onConnect, in the broker's words.
    if (result == MOSQ_ERR_CONN_REFUSED)
        return;
    QString reason = errorText(result);
    if (result == MOSQ_ERR_TLS) {
        const std::lock_guard lock(m_errorMutex);
        if (!m_lastError.isEmpty())
            reason += u' ' + m_lastError;
        m_lastError.clear();
    }
    later(this, [this, reason] { emit failed(reason); });
}

int MqttClient::publish(const QString& topic, const QByteArray& payload, int qos, bool retain) {
    int messageId = 0;
    const int result = mosquitto_publish(m_client, &messageId, topic.toUtf8().constData(),
                                         int(payload.size()), payload.constData(), qos, retain);
    // Without a connection libmosquitto still keeps a QoS 1 message, and sends it once connected.
    if (result == MOSQ_ERR_SUCCESS || (result == MOSQ_ERR_NO_CONN && qos > 0))
        return messageId;
    return -1;
}

bool MqttClient::publishBeforeLeaving(const QString& topic, const QByteArray& payload,
                                      int timeoutMs) {
    {
        const std::lock_guard lock(m_leavingMutex);
        m_leaving = true;
    }
    const int messageId = publish(topic, payload, 1, true);
    if (messageId < 0)
        return false;
    std::unique_lock lock(m_leavingMutex);
    return m_leavingAcknowledged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                          [&] { return m_acknowledged.count(messageId) > 0; });
}

void MqttClient::subscribe(const QString& topic, int qos) {
    mosquitto_subscribe(m_client, nullptr, topic.toUtf8().constData(), qos);
}

void MqttClient::onConnect(mosquitto*, void* self, int result) {
    if (result == 0)
        static_cast<MqttClient*>(self)->m_accepted = true;
    later(self, [self, result] {
        auto* client = static_cast<MqttClient*>(self);
        if (result != 0) {
            emit client->failed(QString::fromUtf8(mosquitto_connack_string(result)));
            return;
        }
        client->m_connected = true;
        emit client->connected();
    });
}

void MqttClient::onDisconnect(mosquitto*, void* self, int) {
    later(self, [self] {
        auto* client = static_cast<MqttClient*>(self);
        const bool was = client->m_connected;
        client->m_connected = false;
        if (was)
            emit client->disconnected();
    });
}

void MqttClient::onPublish(mosquitto*, void* self, int messageId) {
    auto* client = static_cast<MqttClient*>(self);
    {
        const std::lock_guard lock(client->m_leavingMutex);
        if (client->m_leaving) {
            client->m_acknowledged.insert(messageId);
            client->m_leavingAcknowledged.notify_all();
        }
    }
    later(self, [self, messageId] { emit static_cast<MqttClient*>(self)->published(messageId); });
}

void MqttClient::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    const QString topic = QString::fromUtf8(message->topic);
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    const bool retained = message->retain;
    later(self, [self, topic, payload, retained] {
        emit static_cast<MqttClient*>(self)->messageReceived(topic, payload, retained);
    });
}

void MqttClient::onLog(mosquitto*, void* self, int level, const char* text) {
    if (level != MOSQ_LOG_ERR)
        return;
    auto* client = static_cast<MqttClient*>(self);
    const std::lock_guard lock(client->m_errorMutex);
    client->m_lastError = QString::fromUtf8(text);
}

} // namespace mqtt
