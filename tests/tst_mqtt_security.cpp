// A broker that asks for a password, over TLS, as one beyond this machine should: the right
// password and the right authority publish and receive; a wrong password, an unknown authority,
// another host's certificate and a plain client at a TLS listener are refused and told once, by
// the publisher and by the mqtt:// device, with the password nowhere, neither in the panel nor on
// stderr (where Qt's messages go).
#include "device/mqtt/MqttClient.h"
#include "device/mqtt/MqttControl.h"
#include "device/mqtt/MqttTexts.h"
#include "fixtures/ControlProbe.h"
#include "fixtures/HistoryFixtures.h"
#include "fixtures/MosquittoBroker.h"
#include "fixtures/StderrCapture.h"
#include "fixtures/TestCertificates.h"
#include "history/HistoryRecorder.h"
#include "platform/DispatchGuard.h"
#include "publish/CallPublisher.h"
#include "publish/PublisherTexts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Waits for the broker and the clients' threads, never for a timer of ours.
constexpr int ArrivalMs = 15000;
const QString User = QStringLiteral("desk-1");
// The tests search reports and stderr for this text. The wrong-password rows use the same text
// ending in 43, so they look for that one as well.
const QString Secret = QStringLiteral("Gizli-Parola-42");

enum class Transport { Plain, Tls };

} // namespace

// Lets a data column carry the enum from addColumn to QFETCH. It stands outside the anonymous
// namespace because the macro specialises a template of Qt's global namespace.
Q_DECLARE_METATYPE(Transport)

class MqttSecurityTest : public QObject {
    Q_OBJECT

private:
    // Made once for the whole run. TLS brokers receive a pointer to it, so it has to outlive them;
    // they are locals of the test functions.
    TestCertificates m_certificates;
    QTemporaryDir m_dir;
    std::shared_ptr<history::HistoryRecorder> m_recorder;
    // Messages of the errors that reached the dispatch exception event since init; both tests
    // judge the clients by this list.
    QStringList m_reports;

    // Gives back null when the broker does not start, so a caller must check the result before
    // using it. The certificates' address is what turns TLS on; a null pointer asks for a plain
    // listener.
    std::unique_ptr<MosquittoBroker> startBroker(Transport transport) {
        auto broker = std::make_unique<MosquittoBroker>(MosquittoBroker::Access{
            User, Secret, transport == Transport::Tls ? &m_certificates : nullptr});
        return broker->start() ? std::move(broker) : nullptr;
    }
    // Starts from the settings the broker itself reports and adds the right credentials. The
    // refusal test then spoils single fields of the copy.
    BrokerSettings signedIn(const MosquittoBroker& broker) {
        BrokerSettings settings = broker.settings();
        settings.username = User;
        settings.password = Secret;
        return settings;
    }

private slots:
    // When this check fails, Qt Test skips the test functions instead of running them without
    // certificates.
    void initTestCase() { QVERIFY(m_certificates.made()); }
    // Runs before each data row. The old database file goes before a new recorder opens the same
    // path, so no call stored by an earlier row can be published in this one.
    void init() {
        QFile::remove(m_dir.filePath(QStringLiteral("history.sqlite")));
        m_recorder = std::make_shared<history::HistoryRecorder>(
            m_dir.filePath(QStringLiteral("history.sqlite")));
        m_recorder->open();
        m_reports.clear();
        dispatch::setExceptionEvent(
            [this](const Exception& error) { m_reports.append(error.message()); });
    }
    // The handler captures this object, so it is taken away as soon as the test function has
    // returned and its clients, being locals, are gone.
    void cleanup() {
        dispatch::setExceptionEvent({});
        m_recorder.reset();
    }

    void theRightPasswordPublishesAndReceives_data() {
        QTest::addColumn<Transport>("transport");
        QTest::newRow("plain") << Transport::Plain;
        QTest::newRow("TLS with the broker's authority") << Transport::Tls;
    }
    // Sends one call the whole way: the recorder stores it, the publisher sends it, and a separate
    // receiver gets it back from the broker and compares the number.
    void theRightPasswordPublishesAndReceives() {
        QFETCH(Transport, transport);
        const std::unique_ptr<MosquittoBroker> broker = startBroker(transport);
        QVERIFY(broker);
        const BrokerSettings settings = signedIn(*broker);

        mqtt::MqttClient receiver(settings, QStringLiteral("receiver"), std::nullopt);
        QList<QJsonObject> calls;
        // The subscription is made from the connected signal because it needs a connection, and
        // start returns before there is one.
        connect(&receiver, &mqtt::MqttClient::connected, this,
                [&] { receiver.subscribe(QStringLiteral("callerid/S-1/call"), 1); });
        connect(&receiver, &mqtt::MqttClient::messageReceived, this,
                [&](const QString&, const QByteArray& payload, bool) {
                    calls.append(QJsonDocument::fromJson(payload).object());
                });
        // An empty text means that starting raised no error. The sign-in itself finishes later,
        // hence the wait on the next line.
        QVERIFY(receiver.start().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return receiver.isConnected(); }, ArrivalMs));

        publish::CallPublisher publisher(settings, m_recorder);
        // The identifier S-1 has to agree in three places: here, in the call's deviceId and in the
        // topic the receiver subscribed to.
        publisher.deviceShown(QStringLiteral("CID-4"), QStringLiteral("S-1"));
        ShownCall call = historyfixtures::sampleCall(1);
        call.deviceId = QStringLiteral("S-1");
        // The call is recorded before callStored, which carries no call itself and only tells the
        // publisher that there is one.
        m_recorder->record(call);
        publisher.callStored();
        QVERIFY(QTest::qWaitFor([&] { return !calls.isEmpty(); }, ArrivalMs));
        QCOMPARE(calls.first().value(QStringLiteral("number")).toString(), call.number);
        QCOMPARE(m_reports, QStringList());
    }

    void aBrokerThatRefusesIsToldOnceWithoutThePassword_data() {
        QTest::addColumn<Transport>("brokerTransport");
        QTest::addColumn<bool>("clientTls");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("foreignAuthority");
        QTest::addColumn<QString>("password");
        // What the report says, in libmosquitto's or OpenSSL's words; empty: anything.
        QTest::addColumn<QString>("reason");
        const QString loopback = QStringLiteral("127.0.0.1");
        // The broker expects the password ending in 42, so this one is wrong in its last digit
        // alone.
        QTest::newRow("wrong password")
            << Transport::Plain << false << loopback << false << QStringLiteral("Gizli-Parola-43")
            << QStringLiteral("not authorised");
        QTest::newRow("wrong password over TLS")
            << Transport::Tls << true << loopback << false << QStringLiteral("Gizli-Parola-43")
            << QStringLiteral("not authorised");
        // The password is right here, which leaves the authority as the one reason to refuse.
        QTest::newRow("unknown authority") << Transport::Tls << true << loopback << true << Secret
                                           << QStringLiteral("certificate verify failed");
        // The certificate names 127.0.0.1 only.
        QTest::newRow("another host's certificate")
            << Transport::Tls << true << QStringLiteral("localhost") << false << Secret
            << QStringLiteral("certificate verify failed");
        QTest::newRow("plain client at a TLS listener")
            << Transport::Tls << false << loopback << false << Secret << QString();
    }
    // Gives the same spoiled settings to the publisher, the device and a probe. The probe's
    // failures serve as the clock, and the reports are counted after all three are destroyed.
    void aBrokerThatRefusesIsToldOnceWithoutThePassword() {
        QFETCH(Transport, brokerTransport);
        QFETCH(bool, clientTls);
        QFETCH(QString, host);
        QFETCH(bool, foreignAuthority);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        const std::unique_ptr<MosquittoBroker> broker = startBroker(brokerTransport);
        QVERIFY(broker);
        BrokerSettings settings = signedIn(*broker);
        settings.host = host;
        settings.password = password;
        settings.tls = clientTls;
        if (foreignAuthority)
            settings.caFile = m_certificates.foreignAuthority();

        // Capturing starts before the clients exist and is read after their scope closes, so what
        // they print while shutting down is searched too.
        StderrCapture stderrCapture;
        {
            publish::CallPublisher publisher(settings, m_recorder);
            publisher.deviceShown(QStringLiteral("CID-4"), QStringLiteral("S-1"));
            mqtt::MqttControl control(settings, QStringLiteral("callerid/S-1"));
            // Monitoring starts well even though the broker will refuse: the refusal comes later,
            // through the exception event and not through this status.
            QVERIFY(control.startMonitoring().ok);
            // A client of the test's own, started last, fails twice: by then the publisher and
            // the device have tried again too, and must not have told it again.
            mqtt::MqttClient probe(settings, QString(), std::nullopt);
            QSignalSpy probeFailures(&probe, &mqtt::MqttClient::failed);
            QVERIFY(probe.start().isEmpty());
            QVERIFY(QTest::qWaitFor([&] { return probeFailures.size() >= 2; }, ArrivalMs));
            QVERIFY(!probe.isConnected());
            QCOMPARE(controlprobe::parameter(control, QStringLiteral("devicemodel")), QString());
        }
        const QByteArray errorOutput = stderrCapture.text();

        // One from the publisher, one from the device.
        QCOMPARE(m_reports.size(), 2);
        // The pattern is anchored, so a report must begin with the text. One match here, one below
        // and a total of two leave no room for a repeated report.
        QCOMPARE(m_reports.filter(QRegularExpression(u'^' + publish::texts::Unavailable)).size(),
                 1);
        QCOMPARE(m_reports.filter(QRegularExpression(u'^' + mqtt::texts::Unreachable)).size(), 1);
        for (const QString& report : std::as_const(m_reports)) {
            QVERIFY2(report.contains(reason), qPrintable(report));
            QVERIFY2(!report.contains(password), qPrintable(report));
        }
        // Both are searched because they differ in the wrong-password rows: one is what the client
        // sent, the other what the broker expects.
        QVERIFY(!errorOutput.contains(password.toUtf8()));
        QVERIFY(!errorOutput.contains(Secret.toUtf8()));
    }
};

// The clients' signals and the waits need an event loop but no window, so a QCoreApplication is
// enough and the test runs without a display.
QTEST_GUILESS_MAIN(MqttSecurityTest)
#include "tst_mqtt_security.moc"
