#include "device/mqtt/mosquitto/MosquittoConnection.h"

#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>

namespace mqtt {

namespace {

constexpr int KeepAliveSeconds = 30;
// While the broker is away, the client tries again after 1 s, doubling up to 30 s.
constexpr std::chrono::seconds ReconnectFirst{1};
constexpr std::chrono::seconds ReconnectMost{30};
// The longest the network thread waits on its socket before it looks at stopping again.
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

} // namespace

struct MosquittoConnection::Network {
    mosquitto* handle = nullptr;
    QByteArray host;
    int port = 0;

    std::mutex mutex;
    std::condition_variable changed;
    // Told while the connection is there; guarded by mutex, as are the flags below.
    MosquittoModule::Events events;
    bool attached = true;
    bool stopping = false;
    // Inside a call that may look the host up, which the client does not wait for when it goes.
    bool connecting = false;
    // The client went while the thread was connecting: the thread frees the handle.
    bool handedOver = false;
    // Set by the broker's acceptance, so that the next loss starts the retries afresh.
    bool accepted = false;
    // libmosquitto's latest error line (OpenSSL's reason for a failed handshake).
    QString lastError;
    // The ids acknowledged while publishBeforeLeaving waits.
    bool leaving = false;
    std::set<int> acknowledged;

    void run();
    int connect(bool first);
    int loopWhileConnected();
    bool waitBeforeRetry(std::chrono::seconds delay);
    bool isStopping();
    void tellFailure(int result);

    // Tells the connection's events, or nothing where it is gone by then.
    template <class Action>
    void tell(Action&& action) {
        const std::lock_guard lock(mutex);
        if (attached)
            action(events);
    }

    static void onConnect(mosquitto*, void* self, int result);
    static void onDisconnect(mosquitto*, void* self, int result);
    static void onPublish(mosquitto*, void* self, int messageId);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void onLog(mosquitto*, void* self, int level, const char* text);
};

void MosquittoConnection::Network::run() {
    int result = connect(true);
    std::chrono::seconds delay = ReconnectFirst;
    while (!isStopping()) {
        if (result == MOSQ_ERR_SUCCESS)
            result = loopWhileConnected();
        if (isStopping()) {
            // The goodbye, where the loop stopped before it went out.
            mosquitto_loop_write(handle, 1);
            break;
        }
        tellFailure(result);
        {
            const std::lock_guard lock(mutex);
            if (std::exchange(accepted, false))
                delay = ReconnectFirst;
        }
        if (!waitBeforeRetry(delay))
            break;
        delay = std::min(delay * 2, ReconnectMost);
        result = connect(false);
    }
    bool ownsHandle = false;
    {
        const std::lock_guard lock(mutex);
        ownsHandle = handedOver;
    }
    if (ownsHandle)
        mosquitto_destroy(handle);
}

int MosquittoConnection::Network::connect(bool first) {
    {
        const std::lock_guard lock(mutex);
        if (stopping)
            return MOSQ_ERR_SUCCESS;
        connecting = true;
    }
    const int result =
        first ? mosquitto_connect_async(handle, host.constData(), port, KeepAliveSeconds)
              : mosquitto_reconnect_async(handle);
    const std::lock_guard lock(mutex);
    connecting = false;
    return result;
}

int MosquittoConnection::Network::loopWhileConnected() {
    int result = MOSQ_ERR_SUCCESS;
    while (result == MOSQ_ERR_SUCCESS && !isStopping())
        result = mosquitto_loop(handle, LoopTimeoutMs, 1);
    return result;
}

bool MosquittoConnection::Network::waitBeforeRetry(std::chrono::seconds delay) {
    std::unique_lock lock(mutex);
    return !changed.wait_for(lock, delay, [this] { return stopping; });
}

bool MosquittoConnection::Network::isStopping() {
    const std::lock_guard lock(mutex);
    return stopping;
}

void MosquittoConnection::Network::tellFailure(int result) {
    // A refusal in the broker's answer is told by onConnect, in the broker's words.
    if (result == MOSQ_ERR_CONN_REFUSED)
        return;
    QString reason = errorText(result);
    {
        const std::lock_guard lock(mutex);
        if (result == MOSQ_ERR_TLS && !lastError.isEmpty())
            reason += u' ' + lastError;
        lastError.clear();
    }
    tell([&](const MosquittoModule::Events& events) { events.failed(reason); });
}

void MosquittoConnection::Network::onConnect(mosquitto*, void* self, int result) {
    auto* network = static_cast<Network*>(self);
    if (result == 0) {
        const std::lock_guard lock(network->mutex);
        network->accepted = true;
    }
    network->tell([&](const MosquittoModule::Events& events) { events.answered(result); });
}

void MosquittoConnection::Network::onDisconnect(mosquitto*, void* self, int) {
    static_cast<Network*>(self)->tell([](const MosquittoModule::Events& events) { events.lost(); });
}

void MosquittoConnection::Network::onPublish(mosquitto*, void* self, int messageId) {
    auto* network = static_cast<Network*>(self);
    {
        const std::lock_guard lock(network->mutex);
        if (network->leaving) {
            network->acknowledged.insert(messageId);
            network->changed.notify_all();
        }
    }
    network->tell([&](const MosquittoModule::Events& events) { events.published(messageId); });
}

void MosquittoConnection::Network::onMessage(mosquitto*, void* self,
                                             const mosquitto_message* message) {
    const QString topic = QString::fromUtf8(message->topic);
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    const bool retained = message->retain;
    static_cast<Network*>(self)->tell(
        [&](const MosquittoModule::Events& events) { events.received(topic, payload, retained); });
}

void MosquittoConnection::Network::onLog(mosquitto*, void* self, int level, const char* text) {
    if (level != MOSQ_LOG_ERR)
        return;
    auto* network = static_cast<Network*>(self);
    const std::lock_guard lock(network->mutex);
    network->lastError = QString::fromUtf8(text);
}

MosquittoConnection::MosquittoConnection(BrokerSettings broker, const QString& clientId,
                                         const std::optional<MosquittoModule::Will>& will,
                                         bool cleanSession, MosquittoModule::Events events)
    : m_broker(std::move(broker)) {
    initialiseLibrary();
    auto network = std::make_shared<Network>();
    network->events = std::move(events);
    network->host = m_broker.host.toUtf8();
    network->port = m_broker.port;
    // An empty id is libmosquitto's to make up (a clean session only).
    const QByteArray id = clientId.toUtf8();
    network->handle =
        mosquitto_new(id.isEmpty() ? nullptr : id.constData(), cleanSession, network.get());
    if (!network->handle)
        return;
    m_network = std::move(network);
    mosquitto* handle = m_network->handle;
    mosquitto_connect_callback_set(handle, &Network::onConnect);
    mosquitto_disconnect_callback_set(handle, &Network::onDisconnect);
    mosquitto_publish_callback_set(handle, &Network::onPublish);
    mosquitto_message_callback_set(handle, &Network::onMessage);
    mosquitto_log_callback_set(handle, &Network::onLog);
    // Our own thread runs the network; the owner's thread only queues what it publishes.
    mosquitto_threaded_set(handle, true);
    if (will) {
        const QByteArray topic = will->topic.toUtf8();
        mosquitto_will_set(handle, topic.constData(), int(will->payload.size()),
                           will->payload.constData(), 1, true);
    }
}

MosquittoConnection::~MosquittoConnection() {
    if (!m_network)
        return;
    if (!m_thread.joinable()) {
        mosquitto_destroy(m_network->handle);
        return;
    }
    // A goodbye first, so that the broker keeps the last will to itself; it also wakes the
    // thread from its socket.
    mosquitto_disconnect(m_network->handle);
    bool handOver = false;
    {
        const std::lock_guard lock(m_network->mutex);
        m_network->attached = false;
        m_network->stopping = true;
        // A name lookup can take as long as the name servers do: not waited for.
        handOver = m_network->handedOver = m_network->connecting;
    }
    m_network->changed.notify_all();
    if (handOver) {
        m_thread.detach();
        return;
    }
    m_thread.join();
    mosquitto_destroy(m_network->handle);
}

QString MosquittoConnection::start() {
    if (!m_network)
        return QStringLiteral("libmosquitto could not make a client");
    if (m_thread.joinable())
        return {};
    mosquitto* handle = m_network->handle;
    if (!m_broker.username.isEmpty()) {
        const QByteArray username = m_broker.username.toUtf8();
        const QByteArray password = m_broker.password.toUtf8();
        const int result = mosquitto_username_pw_set(
            handle, username.constData(), password.isEmpty() ? nullptr : password.constData());
        if (result != MOSQ_ERR_SUCCESS)
            return errorText(result);
    }
    if (m_broker.tls) {
        const QByteArray caFile = m_broker.caFile.toUtf8();
        int result = mosquitto_tls_set(handle, caFile.isEmpty() ? nullptr : caFile.constData(),
                                       caFile.isEmpty() ? SystemCertificates : nullptr, nullptr,
                                       nullptr, nullptr);
        // Said outright rather than left to libmosquitto's defaults: the broker must show a
        // certificate of a trusted authority, issued for the host it is reached by.
        if (result == MOSQ_ERR_SUCCESS)
            result = mosquitto_tls_opts_set(handle, VerifyPeer, nullptr, nullptr);
        if (result == MOSQ_ERR_SUCCESS)
            result = mosquitto_tls_insecure_set(handle, false);
        if (result != MOSQ_ERR_SUCCESS)
            return QStringLiteral("TLS: ") + errorText(result);
    }
    // The thread holds its own share: it may outlive this client.
    m_thread = std::thread([network = m_network] { network->run(); });
    return {};
}

int MosquittoConnection::publish(const QString& topic, const QByteArray& payload, int qos,
                                 bool retain) {
    if (!m_network)
        return -1;
    int messageId = 0;
    const int result = mosquitto_publish(m_network->handle, &messageId, topic.toUtf8().constData(),
                                         int(payload.size()), payload.constData(), qos, retain);
    // Without a connection libmosquitto still keeps a QoS 1 message, and sends it once connected.
    if (result == MOSQ_ERR_SUCCESS || (result == MOSQ_ERR_NO_CONN && qos > 0))
        return messageId;
    return -1;
}

bool MosquittoConnection::publishBeforeLeaving(const QString& topic, const QByteArray& payload,
                                               int timeoutMs) {
    if (!m_network)
        return false;
    {
        const std::lock_guard lock(m_network->mutex);
        m_network->leaving = true;
    }
    const int messageId = publish(topic, payload, 1, true);
    if (messageId < 0)
        return false;
    std::unique_lock lock(m_network->mutex);
    return m_network->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return m_network->acknowledged.count(messageId) > 0;
    });
}

void MosquittoConnection::subscribe(const QString& topic, int qos) {
    if (m_network)
        mosquitto_subscribe(m_network->handle, nullptr, topic.toUtf8().constData(), qos);
}

} // namespace mqtt
