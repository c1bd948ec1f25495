#include "publish/CallPublisher.h"

#include "app/TForm1.h"
#include "device/ControlRegistry.h"
#include "history/HistoryRecorder.h"
#include "platform/DispatchGuard.h"
#include "publish/CallMessages.h"
#include "publish/PublisherTexts.h"

namespace publish {

namespace {

// Calls handed to libmosquitto at once: the rest wait in the history, not in memory.
constexpr int MostInFlight = 100;
// Five level messages a second at most.
constexpr qint64 LevelIntervalMs = 200;
// As long as the program's end waits for the broker to take the goodbye.
constexpr int GoodbyeMs = 1000;

} // namespace

CallPublisher::CallPublisher(BrokerSettings broker,
                             std::shared_ptr<history::HistoryRecorder> recorder, QObject* parent)
    : QObject(parent)
    , m_broker(std::move(broker))
    , m_recorder(std::move(recorder)) {}

CallPublisher::~CallPublisher() {
    // A goodbye: the device is no longer here. The last will covers a program that dies instead.
    if (m_client && m_client->isConnected())
        m_client->publishBeforeLeaving(messages::deviceTopic(m_broker.topic, m_serial) +
                                           QStringLiteral("/status"),
                                       messages::status(false, QString(), m_serial), GoodbyeMs);
}

void CallPublisher::deviceShown(const QString& model, const QString& serial) {
    const bool connected = !model.isEmpty();
    if (connected && serial != m_serial)
        connectFor(serial);
    if (connected == m_deviceConnected && model == m_model)
        return;
    m_deviceConnected = connected;
    m_model = model;
    if (m_client && m_client->isConnected())
        announce();
}

void CallPublisher::connectFor(const QString& serial) {
    m_serial = serial;
    m_inFlight.clear();
    m_lastQueuedId = 0;
    const QString stem = messages::deviceTopic(m_broker.topic, serial);
    m_client = std::make_unique<mqtt::MqttClient>(
        m_broker, QStringLiteral("callerid-test-") + messages::deviceTopic({}, serial).mid(1),
        mqtt::MqttClient::Will{stem + QStringLiteral("/status"),
                               messages::status(false, QString(), serial)});
    connect(m_client.get(), &mqtt::MqttClient::connected, this, [this] {
        m_queueFullTold = false;
        announce();
        sendQueuedCalls();
    });
    connect(m_client.get(), &mqtt::MqttClient::published, this,
            [this](int messageId) { callAcknowledged(messageId); });
    connect(m_client.get(), &mqtt::MqttClient::failed, this,
            [this](const QString& reason) { reportOnce(reason); });
    if (const QString error = m_client->start(); !error.isEmpty())
        reportOnce(error);
    // An earlier run's calls may wait beyond the limit.
    if (history::HistoryStore* store = m_recorder ? m_recorder->store() : nullptr)
        dispatch::guarded([&] { m_waiting = store->waitingCount(m_lastQueuedId); });
    boundQueue();
}

void CallPublisher::announce() {
    const QString stem = messages::deviceTopic(m_broker.topic, m_serial);
    m_client->publish(stem + QStringLiteral("/status"),
                      messages::status(m_deviceConnected, m_model, m_serial), 1, true);
    m_client->publish(messages::discoveryTopic(m_serial),
                      messages::discovery(m_broker.topic, m_model, m_serial), 1, true);
}

void CallPublisher::callStored() {
    ++m_waiting;
    boundQueue();
    sendQueuedCalls();
}

void CallPublisher::levelsShown(const std::array<int, 4>& levels) {
    if (!m_client || !m_client->isConnected())
        return;
    if (m_sinceLevels.isValid() && m_sinceLevels.elapsed() < LevelIntervalMs)
        return;
    m_sinceLevels.start();
    m_client->publish(messages::deviceTopic(m_broker.topic, m_serial) + QStringLiteral("/levels"),
                      messages::levels(levels), 0, false);
}

void CallPublisher::sendQueuedCalls() {
    history::HistoryStore* store = m_recorder ? m_recorder->store() : nullptr;
    if (!store || !m_client || !m_client->isConnected())
        return;
    const int room = MostInFlight - int(m_inFlight.size());
    if (room <= 0)
        return;
    dispatch::guarded([&] {
        for (const auto& stored : store->unpublished(m_lastQueuedId, room)) {
            const QString serial = stored.call.deviceId.isEmpty() ? m_serial : stored.call.deviceId;
            const int messageId = m_client->publish(
                messages::deviceTopic(m_broker.topic, serial) + QStringLiteral("/call"),
                messages::call(stored.id, stored.call), 1, false);
            // Refused (too large, ...): left in the queue for the next start.
            if (messageId < 0)
                break;
            m_inFlight[messageId] = stored.id;
            m_lastQueuedId = stored.id;
            --m_waiting;
        }
    });
}

void CallPublisher::boundQueue() {
    history::HistoryStore* store = m_recorder ? m_recorder->store() : nullptr;
    if (!store || m_waiting <= m_broker.queueLimit)
        return;
    dispatch::guarded([&] {
        // Those handed to libmosquitto are its to send: only the calls above them are given up.
        const int givenUp = store->giveUpWaiting(m_lastQueuedId, m_waiting - m_broker.queueLimit);
        m_waiting -= givenUp;
        if (m_queueFullTold)
            return;
        m_queueFullTold = true;
        throw Exception(texts::QueueFull.arg(givenUp).arg(m_broker.queueLimit));
    });
}

void CallPublisher::callAcknowledged(int messageId) {
    const auto found = m_inFlight.find(messageId);
    if (found == m_inFlight.end())
        return;
    const qint64 id = found->second;
    m_inFlight.erase(found);
    if (history::HistoryStore* store = m_recorder ? m_recorder->store() : nullptr)
        dispatch::guarded([&] { store->markPublished(id); });
    sendQueuedCalls();
}

void CallPublisher::reportOnce(const QString& reason) {
    if (m_reported)
        return;
    m_reported = true;
    dispatch::raiseToApplication(Exception(texts::Unavailable + reason));
}

void attachPublisher(TForm1& form, std::shared_ptr<history::HistoryRecorder> recorder) {
    const std::optional<BrokerSettings> broker = devicesettings::storedBroker();
    // A device read from a broker is published there already.
    if (!broker || controls::currentChoice().value.text.startsWith(QLatin1String("mqtt:")))
        return;
    auto* publisher = new CallPublisher(*broker, std::move(recorder), &form);
    form.onCallShown = [previous = form.onCallShown, publisher](const ShownCall& call) {
        if (previous)
            previous(call);
        publisher->callStored();
    };
    form.onDeviceShown = [publisher](const QString& model, const QString& serial) {
        publisher->deviceShown(model, serial);
    };
    form.onLevelsShown = [publisher](const std::array<int, 4>& levels) {
        publisher->levelsShown(levels);
    };
}

} // namespace publish
