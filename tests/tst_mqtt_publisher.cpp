// Publishing to a real broker: every call reaches a subscriber once, with the device's state and
// Home Assistant's discovery beside it, and calls shown while the broker is away, or before the
// program started, go out when it is back; beyond the queue's limit the oldest are given up.
#include "device/mqtt/MqttClient.h"
#include "fixtures/HistoryFixtures.h"
#include "fixtures/MosquittoBroker.h"
#include "history/HistoryRecorder.h"
#include "platform/DispatchGuard.h"
#include "publish/CallMessages.h"
#include "publish/CallPublisher.h"
#include "publish/PublisherTexts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace historyfixtures;

namespace {

// Waits for the broker and libmosquitto's threads, never for a timer of ours.
constexpr int ArrivalMs = 15000;
const QString SettleTopic = QStringLiteral("test/settle");

// Listens to everything the publisher sends, in a session the broker keeps while it restarts.
class Subscriber {
public:
    explicit Subscriber(const BrokerSettings& broker)
        : m_client(broker, QStringLiteral("test-subscriber"), std::nullopt,
                   mqtt::MqttClient::Session::Kept) {
        QObject::connect(&m_client, &mqtt::MqttClient::connected, [this] {
            m_client.subscribe(QStringLiteral("callerid/#"), 1);
            m_client.subscribe(QStringLiteral("homeassistant/#"), 1);
            m_client.subscribe(SettleTopic, 1);
        });
        QObject::connect(&m_client, &mqtt::MqttClient::messageReceived,
                         [this](const QString& topic, const QByteArray& payload, bool) {
                             m_messages.push_back({topic, payload});
                         });
    }
    bool start() {
        if (!m_client.start().isEmpty())
            return false;
        return QTest::qWaitFor([this] { return m_client.isConnected(); }, ArrivalMs);
    }

    // Waits until the broker has taken the subscriber's acknowledgements of all it received: its
    // own message comes back only after them, on the same connection. A broker stopped before
    // would hand the unacknowledged calls to it again on its return.
    bool settle() {
        const qsizetype before = at(SettleTopic).size();
        m_client.publish(SettleTopic, QByteArrayLiteral("{}"), 1, false);
        return QTest::qWaitFor([&] { return at(SettleTopic).size() > before; }, ArrivalMs);
    }

    // The JSON objects received at topic, in order.
    QList<QJsonObject> at(const QString& topic) const {
        QList<QJsonObject> found;
        for (const auto& [received, payload] : m_messages) {
            if (received == topic)
                found.append(QJsonDocument::fromJson(payload).object());
        }
        return found;
    }
    // How often each history id arrived as a call.
    std::map<qint64, int> callIds() const {
        std::map<qint64, int> ids;
        for (const QJsonObject& call : at(QStringLiteral("callerid/S-1/call")))
            ++ids[call.value(QStringLiteral("id")).toInteger()];
        return ids;
    }

private:
    mqtt::MqttClient m_client;
    std::vector<std::pair<QString, QByteArray>> m_messages;
};

} // namespace

class MqttPublisherTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MosquittoBroker> m_broker;
    std::unique_ptr<Subscriber> m_subscriber;
    std::shared_ptr<history::HistoryRecorder> m_recorder;

    void record(int i) {
        ShownCall call = sampleCall(i);
        call.deviceId = QStringLiteral("S-1");
        m_recorder->record(call);
    }
    bool allCallsArrived(int count) {
        return QTest::qWaitFor([&] { return m_subscriber->callIds().size() == std::size_t(count); },
                               ArrivalMs);
    }
    // Each id from 1 to count exactly once, and none of them left in the history's queue.
    void checkEachCallOnce(int count) {
        const std::map<qint64, int> ids = m_subscriber->callIds();
        QCOMPARE(ids.size(), std::size_t(count));
        for (const auto& [id, times] : ids) {
            QVERIFY(id >= 1 && id <= count);
            QCOMPARE(times, 1);
        }
        QVERIFY(QTest::qWaitFor([&] { return m_recorder->store()->unpublished(0, 1).empty(); },
                                ArrivalMs));
    }

private slots:
    void init() {
        m_broker = std::make_unique<MosquittoBroker>();
        QVERIFY(m_broker->start());
        m_subscriber = std::make_unique<Subscriber>(m_broker->settings());
        QVERIFY(m_subscriber->start());
        QFile::remove(m_dir.filePath(QStringLiteral("history.sqlite")));
        m_recorder = std::make_shared<history::HistoryRecorder>(
            m_dir.filePath(QStringLiteral("history.sqlite")));
        m_recorder->open();
    }
    void cleanup() {
        m_recorder.reset();
        m_subscriber.reset();
        m_broker.reset();
    }

    void callsStatusAndDiscoveryReachASubscriber() {
        // Calls of an earlier run, still in the queue, go out first.
        record(1);
        record(2);
        publish::CallPublisher publisher(m_broker->settings(), m_recorder);
        publisher.deviceShown(QStringLiteral("CID-4"), QStringLiteral("S-1"));
        record(3);
        publisher.callStored();
        QVERIFY(allCallsArrived(3));
        checkEachCallOnce(3);

        const QJsonObject call = m_subscriber->at(QStringLiteral("callerid/S-1/call")).last();
        const ShownCall shown = sampleCall(3);
        QCOMPARE(call.value(QStringLiteral("number")).toString(), shown.number);
        QCOMPARE(call.value(QStringLiteral("line")).toString(), shown.line);
        QCOMPARE(call.value(QStringLiteral("date_time")).toString(), shown.dateTime);
        QCOMPARE(call.value(QStringLiteral("other_text")).toString(), shown.otherText);
        QCOMPARE(call.value(QStringLiteral("serial")).toString(), QStringLiteral("S-1"));
        QCOMPARE(call.value(QStringLiteral("call_number")).toInt(), shown.callNumber);
        QCOMPARE(
            QDateTime::fromString(call.value(QStringLiteral("received")).toString(), Qt::ISODate),
            shown.received);

        const QJsonObject status = m_subscriber->at(QStringLiteral("callerid/S-1/status")).last();
        QCOMPARE(status.value(QStringLiteral("connected")).toBool(), true);
        QCOMPARE(status.value(QStringLiteral("model")).toString(), QStringLiteral("CID-4"));
        QCOMPARE(status.value(QStringLiteral("serial")).toString(), QStringLiteral("S-1"));

        const QList<QJsonObject> discovery =
            m_subscriber->at(publish::messages::discoveryTopic(QStringLiteral("S-1")));
        QVERIFY(!discovery.isEmpty());
        QCOMPARE(discovery.last().value(QStringLiteral("state_topic")).toString(),
                 QStringLiteral("callerid/S-1/call"));
        QCOMPARE(discovery.last().value(QStringLiteral("availability_topic")).toString(),
                 QStringLiteral("callerid/S-1/status"));
    }

    void theDeviceGoingAwayIsPublished() {
        publish::CallPublisher publisher(m_broker->settings(), m_recorder);
        publisher.deviceShown(QStringLiteral("CID-4"), QStringLiteral("S-1"));
        QVERIFY(QTest::qWaitFor(
            [&] { return !m_subscriber->at(QStringLiteral("callerid/S-1/status")).isEmpty(); },
            ArrivalMs));
        publisher.deviceShown(QString(), QString());
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto statuses = m_subscriber->at(QStringLiteral("callerid/S-1/status"));
                return !statuses.last().value(QStringLiteral("connected")).toBool();
            },
            ArrivalMs));
    }

    void theProgramsEndLeavesTheStatusOffline() {
        auto publisher = std::make_unique<publish::CallPublisher>(m_broker->settings(), m_recorder);
        publisher->deviceShown(QStringLiteral("CID-4"), QStringLiteral("S-1"));
        QVERIFY(QTest::qWaitFor(
            [&] { return !m_subscriber->at(QStringLiteral("callerid/S-1/status")).isEmpty(); },
            ArrivalMs));
        publisher.reset();
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto statuses = m_subscriber->at(QStringLiteral("callerid/S-1/status"));
                return !statuses.last().value(QStringLiteral("connected")).toBool();
            },
            ArrivalMs));
    }

    void levelsAreThinnedToFiveASecond() {
        publish::CallPublisher publisher(m_broker->settings(), m_recorder);
        publisher.deviceShown(QStringLiteral("CID-4"), QStringLiteral("S-1"));
        QVERIFY(QTest::qWaitFor(
            [&] { return !m_subscriber->at(QStringLiteral("callerid/S-1/status")).isEmpty(); },
            ArrivalMs));
        // A burst far faster than five a second: the first goes out, the rest are dropped.
        for (int i = 0; i < 100; ++i)
            publisher.levelsShown({i, 0, 0, 0});
        record(1);
        publisher.callStored();
        QVERIFY(allCallsArrived(1));
        const QList<QJsonObject> levels = m_subscriber->at(QStringLiteral("callerid/S-1/levels"));
        QVERIFY(!levels.isEmpty());
        QVERIFY(levels.size() <= 2);
        QCOMPARE(levels.first().value(QStringLiteral("levels")).toArray().first().toInt(), 0);
    }

    void callsWhileTheBrokerIsAwayGoOutOnceWhenItIsBack() {
        publish::CallPublisher publisher(m_broker->settings(), m_recorder);
        publisher.deviceShown(QStringLiteral("CID-4"), QStringLiteral("S-1"));
        for (int i = 1; i <= 5; ++i) {
            record(i);
            publisher.callStored();
        }
        QVERIFY(allCallsArrived(5));
        checkEachCallOnce(5);

        QVERIFY(m_subscriber->settle());
        m_broker->stop();
        for (int i = 6; i <= 12; ++i) {
            record(i);
            publisher.callStored();
        }
        QVERIFY(!m_recorder->store()->unpublished(0, 1).empty());
        QVERIFY(m_broker->start());
        QVERIFY(allCallsArrived(12));
        checkEachCallOnce(12);
        QCOMPARE(publisher.callsInFlight(), std::size_t(0));
    }

    void theQueueGivesUpItsOldestCallsBeyondItsLimit() {
        QStringList reports;
        dispatch::setExceptionEvent(
            [&](const Exception& error) { reports.append(error.message()); });
        // An earlier run's five calls wait, and the broker is away; three may wait.
        for (int i = 1; i <= 5; ++i)
            record(i);
        QVERIFY(m_subscriber->settle());
        m_broker->stop();
        BrokerSettings broker = m_broker->settings();
        broker.queueLimit = 3;
        publish::CallPublisher publisher(broker, m_recorder);
        publisher.deviceShown(QStringLiteral("CID-4"), QStringLiteral("S-1"));
        // One more gives up one more, without a word: the panel has been told.
        record(6);
        publisher.callStored();
        dispatch::setExceptionEvent({});
        QCOMPARE(reports.filter(QStringLiteral("MQTT kuyruğu")),
                 QStringList{publish::texts::QueueFull.arg(2).arg(3)});

        QVERIFY(m_broker->start());
        QVERIFY(allCallsArrived(3));
        QVERIFY(m_subscriber->settle());
        const std::map<qint64, int> ids = m_subscriber->callIds();
        QCOMPARE(ids, (std::map<qint64, int>{{4, 1}, {5, 1}, {6, 1}}));
        // Given up, not lost from the history: all six are there, none waits.
        QCOMPARE(storedCalls(m_dir.filePath(QStringLiteral("history.sqlite"))).size(), 6);
        QVERIFY(QTest::qWaitFor([&] { return m_recorder->store()->unpublished(0, 1).empty(); },
                                ArrivalMs));
    }
};

QTEST_GUILESS_MAIN(MqttPublisherTest)
#include "tst_mqtt_publisher.moc"
