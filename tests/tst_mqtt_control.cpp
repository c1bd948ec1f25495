// An mqtt:// device: another program's device read from a real broker. Its state follows the
// retained status and the broker's reach; calls are raised once each, and none from before.
#include "device/mqtt/MqttClient.h"
#include "device/mqtt/MqttControl.h"
#include "fixtures/ControlProbe.h"
#include "fixtures/MosquittoBroker.h"
#include "platform/Exceptions.h"

#include <QtTest>

namespace {

constexpr int ArrivalMs = 15000;

QByteArray callMessage(int id, const QString& number) {
    return QStringLiteral("{\"id\":%1,\"line\":\"2\",\"number\":\"%2\",\"date_time\":\"21.12 "
                          "09:15\",\"serial\":\"S-1\",\"call_number\":%1,\"other_text\":\"ALİ\"}")
        .arg(id)
        .arg(number)
        .toUtf8();
}

const QByteArray Online =
    QByteArrayLiteral("{\"connected\":true,\"model\":\"CID-4\",\"serial\":\"S-1\"}");
const QByteArray Offline =
    QByteArrayLiteral("{\"connected\":false,\"model\":\"\",\"serial\":\"S-1\"}");

} // namespace

class MqttControlTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MosquittoBroker> m_broker;
    std::unique_ptr<mqtt::MqttClient> m_remote;
    std::unique_ptr<CallerIdControl> m_control;
    controlprobe::EventRecorder m_sink;

    QString parameter(const QString& name) { return controlprobe::parameter(*m_control, name); }
    void publish(const QString& leaf, const QByteArray& payload, bool retain = false) {
        m_remote->publish(QStringLiteral("callerid/S-1/") + leaf, payload, 1, retain);
    }
    bool modelIs(const QString& model) {
        return QTest::qWaitFor([&] { return parameter(QStringLiteral("devicemodel")) == model; },
                               ArrivalMs);
    }

private slots:
    void init() {
        m_sink = {};
        m_broker = std::make_unique<MosquittoBroker>();
        QVERIFY(m_broker->start());
        m_remote = std::make_unique<mqtt::MqttClient>(m_broker->settings(),
                                                      QStringLiteral("remote"), std::nullopt);
        QVERIFY(m_remote->start().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return m_remote->isConnected(); }, ArrivalMs));
    }
    void cleanup() {
        m_control.reset();
        m_remote.reset();
        m_broker.reset();
    }

    void malformedArgumentsAreRefused_data() {
        QTest::addColumn<QString>("argument");
        QTest::newRow("no host") << "///callerid/S-1";
        QTest::newRow("no serial") << "//127.0.0.1/callerid";
        QTest::newRow("empty serial") << "//127.0.0.1/callerid/";
        QTest::newRow("no topic") << "//127.0.0.1";
        QTest::newRow("bad port") << "//127.0.0.1:port/callerid/S-1";
    }
    void malformedArgumentsAreRefused() {
        QFETCH(QString, argument);
        QVERIFY_THROWS_EXCEPTION(EControlError,
                                 mqtt::makeMqttControl(DeviceArgument::fromText(argument)));
    }

    void showsTheRemoteDeviceOnceEachCallAndNoneFromBefore() {
        // Before this control starts: the status (retained) and an old retained call.
        publish(QStringLiteral("status"), Online, true);
        publish(QStringLiteral("call"), callMessage(1, QStringLiteral("02125550001")), true);
        m_control = mqtt::makeMqttControl(DeviceArgument::fromText(
            QStringLiteral("//127.0.0.1:%1/callerid/S-1").arg(m_broker->port())));
        m_control->advise(&m_sink);
        QVERIFY(m_control->startMonitoring().ok);
        QVERIFY(modelIs(QStringLiteral("CID-4")));
        QCOMPARE(parameter(QStringLiteral("serial")), QStringLiteral("S-1"));

        publish(QStringLiteral("call"), callMessage(2, QStringLiteral("05325550002")));
        // The same call delivered again, as QoS 1 may after a reconnection.
        publish(QStringLiteral("call"), callMessage(2, QStringLiteral("05325550002")));
        publish(QStringLiteral("call"), callMessage(3, QStringLiteral("02165550003")));
        m_remote->publish(QStringLiteral("callerid/S-1/levels"),
                          QByteArrayLiteral("{\"levels\":[1,70,3,4]}"), 0, false);
        QVERIFY(QTest::qWaitFor([&] { return m_sink.calls.size() >= 2 && !m_sink.levels.empty(); },
                                ArrivalMs));
        // Settled: a status round trip after the calls.
        publish(QStringLiteral("status"), Offline, true);
        QVERIFY(modelIs(QString()));

        const std::vector<QStringList>& calls = m_sink.calls;
        QCOMPARE(calls.size(), std::size_t(2));
        QCOMPARE(calls[0], (QStringList{"S-1", "2", "05325550002", "21.12 09:15", "ALİ"}));
        QCOMPARE(calls[1][2], QStringLiteral("02165550003"));
        QCOMPARE(m_sink.levels.front(), (QStringList{"1", "70", "3", "4", "0", "0", "0", "0"}));
    }

    void waitsWhileTheBrokerIsAway() {
        publish(QStringLiteral("status"), Online, true);
        m_control = mqtt::makeMqttControl(DeviceArgument::fromText(
            QStringLiteral("//127.0.0.1:%1/callerid/S-1").arg(m_broker->port())));
        m_control->advise(&m_sink);
        QVERIFY(m_control->startMonitoring().ok);
        QVERIFY(modelIs(QStringLiteral("CID-4")));
        m_broker->stop();
        QVERIFY(modelIs(QString()));
        // Back, with the status it kept: the device is shown again.
        QVERIFY(m_broker->start());
        QVERIFY(modelIs(QStringLiteral("CID-4")));
    }
};

QTEST_GUILESS_MAIN(MqttControlTest)
#include "tst_mqtt_control.moc"
