/*
 * Checks how the device layer turns an environment variable and a settings file into a control, a
 * stored device or a broker, and how it finds modem ports. Before each test, and each row of its
 * data, init() points the configuration folder at a temporary one and removes the file and the
 * variable left by the row before. A test then sets up its source, asks the device layer, and
 * compares the class, the message or the stored values. The modem search runs on a made-up port
 * tree instead of the machine's own.
 */
#include "device/BrokerSettings.h"
#include "device/ControlRegistry.h"
#include "device/DeviceSettings.h"
#include "device/modem/ModemSearch.h"
#include "fixtures/ModemPortTree.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// How the device layer chooses its device: the environment variable before the settings file,
// the modem scheme's arguments, where it looks for a modem when nothing is chosen, and the broker
// the settings file names.
class TestDeviceRegistry : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

    // Opening a file does not create its folder, and the temporary folder starts out empty, hence
    // the mkpath(). The file is closed when the helper returns, so whoever reads it next finds the
    // full text.
    static void writeFile(const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private slots:
    void init() {
        // Must come before filePath() is asked for, since the path depends on it. Without it the
        // next line would remove the settings of whoever runs the tests.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QFile::remove(devicesettings::filePath());
        qunsetenv("CALLERID_DEVICE");
    }

    void choice_data() {
        // A null array means the variable is not set at all; an empty one that is not null means
        // it is set to nothing. QByteArray() and QByteArray("") are therefore different cases in
        // the rows below.
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("controlClass");
        QTest::addColumn<QString>("error");
        // The list of accepted forms that ends both messages about an unknown device.
        const QString valid =
            QStringLiteral("Geçerli değerler: demo, simulated, simulated:TOHUM, script:DOSYA, "
                           "wav:DOSYA, alsa:PCM, alsa:PCM#HAT, modem:PORT[@HIZ][,PORT…] (1 ile 4 "
                           "hat), mqtt://SUNUCU[:PORT]/KONU/SERİ");
        QTest::newRow("the file chooses")
            << QByteArray() << QByteArray("[General]\ndevice=simulated\n") << "DemoControl"
            << "";
        // "demo" and "simulated" are different devices: the first gives a LineAudioControl, the
        // second a DemoControl.
        QTest::newRow("the variable wins over the file")
            << QByteArray("demo") << QByteArray("[General]\ndevice=simulated\n")
            << "lineaudio::LineAudioControl"
            << "";
        QTest::newRow("an empty variable still wins: no device")
            << QByteArray("") << QByteArray("[General]\ndevice=simulated\n") << "NoDeviceControl"
            << "";
        QTest::newRow("a modem named in the file")
            << QByteArray()
            << QByteArray("[General]\ndevice=modem:/dev/ttyACM0@9600,/dev/ttyACM1\n")
            << "modem::ModemControl"
            << "";
        QTest::newRow("unknown value in the variable")
            << QByteArray("bogus") << QByteArray() << ""
            << "Bilinmeyen cihaz: \"bogus\" (CALLERID_DEVICE ortam değişkeni). " + valid;
        // Without a colon "modem-usb" is not taken as the modem scheme, so it counts as unknown.
        // CONF is a placeholder for the settings path, which is only known at run time.
        QTest::newRow("unknown value in the file")
            << QByteArray() << QByteArray("[General]\ndevice=modem-usb\n") << ""
            << "Bilinmeyen cihaz: \"modem-usb\" (ayar dosyası CONF, \"device\" anahtarı). " + valid;
        QTest::newRow("modem without a port")
            << QByteArray("modem:") << QByteArray() << ""
            << "Modem cihazı bir bağlantı noktası ister: modem:PORT[,PORT…]";
        QTest::newRow("modem speed that is no number")
            << QByteArray("modem:/dev/ttyACM0@fast") << QByteArray() << ""
            << "Modem hızı bir baud sayısı olmalı: /dev/ttyACM0@fast";
        // One port more than the four lines allowed.
        QTest::newRow("five modems")
            << QByteArray("modem:/a,/b,/c,/d,/e") << QByteArray() << ""
            << "Modem cihazı 1 ile 4 hat alır, her hatta bir modem: modem:/a,/b,/c,/d,/e";
    }
    void choice() {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, file);
        QFETCH(QString, controlClass);
        QFETCH(QString, error);
        // isNull() and not isEmpty(), so that the row with an empty variable really sets it.
        if (!variable.isNull())
            qputenv("CALLERID_DEVICE", variable);
        if (!file.isEmpty())
            writeFile(devicesettings::filePath(), file);
        try {
            const auto control = controls::create(controls::OrvexClassId);
            // A row that expects an error fails here if a control is created after all. In the
            // other direction, an unexpected error fails below, where its message is compared with
            // an empty text.
            QVERIFY2(error.isEmpty(), "a control was created");
            QCOMPARE(control->metaObject()->className(), controlClass);
        } catch (const EControlError& e) {
            // replace() changes the string it is called on, so it works on a copy of the fetched
            // text.
            QCOMPARE(e.message(), QString(error).replace("CONF", devicesettings::filePath()));
        }
    }

    // What `callerid-devices --use` writes reads back as the same bytes: text where they are
    // UTF-8, @ByteArray(...) where they are not, since QSettings reads the file's text as UTF-8.
    void storedDeviceReadsBack_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("stored");
        // QSettings puts a value with a comma in quotes, because without them it would read back
        // as a list.
        QTest::newRow("two modems") << QByteArray("modem:/dev/ttyACM0,/dev/ttyACM1")
                                    << QByteArray("device=\"modem:/dev/ttyACM0,/dev/ttyACM1\"");
        QTest::newRow("a UTF-8 file name") << QByteArray("wav:/tmp/kay\xC4\xB1t.wav")
                                           << QByteArray("device=wav:/tmp/kay\xC4\xB1t.wav");
        // The single byte FD is not valid UTF-8 at this place, so the value is stored in its
        // escaped form instead of as plain text.
        QTest::newRow("a Latin-5 file name")
            << QByteArray("wav:/tmp/kay\xFDt.wav")
            << QByteArray("device=@ByteArray(wav:/tmp/kay\\xfdt.wav)");
    }
    void storedDeviceReadsBack() {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, stored);
        // Shows that nothing is left over from the row before, so what is read later comes from
        // this storeDevice().
        QVERIFY(!devicesettings::storedDevice().has_value());
        QString reason;
        QVERIFY(devicesettings::storeDevice(DeviceArgument::fromBytes(value), reason));
        // The file has to lie in the temporary folder, which also confirms that the redirection in
        // init() works.
        QCOMPARE(devicesettings::filePath(),
                 m_config.filePath(QStringLiteral("callerid-test/callerid-test.conf")));
        QFile file(devicesettings::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Looks for one whole line, so its place in the file and the group header are left open.
        QVERIFY2(file.readAll().split('\n').contains(stored), stored.constData());
        QCOMPARE(devicesettings::storedDevice()->bytes, value);
        const controls::DeviceChoice choice = controls::currentChoice();
        // init() has unset the variable, so the file is the only source left to decide.
        QCOMPARE(choice.origin, controls::DeviceChoice::Origin::SettingsFile);
        QCOMPARE(choice.value.bytes, value);
    }

    // The [mqtt] group: the port follows TLS where it is left out, and a queue limit that is no
    // positive number is the default.
    void storedBrokerReadsTheMqttGroup_data() {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<int>("queueLimit");
        QTest::newRow("host only") << QByteArray("host=broker") << 1883 << false << 10000;
        // With tls=true and no port the expected port changes from 1883 to 8883. The next row
        // shows that a port given in the file is used as it stands.
        QTest::newRow("TLS, its port")
            << QByteArray("host=broker\ntls=true") << 8883 << true << 10000;
        QTest::newRow("queue limit")
            << QByteArray("host=broker\nport=1999\nqueue=250") << 1999 << false << 250;
        QTest::newRow("queue limit of none")
            << QByteArray("host=broker\nqueue=0") << 1883 << false << 10000;
        QTest::newRow("queue limit no number")
            << QByteArray("host=broker\nqueue=many") << 1883 << false << 10000;
    }
    void storedBrokerReadsTheMqttGroup() {
        QFETCH(QByteArray, group);
        QFETCH(int, port);
        QFETCH(bool, tls);
        QFETCH(int, queueLimit);
        // Without a settings file there is no broker at all, rather than one made of defaults.
        QCOMPARE(devicesettings::storedBroker().has_value(), false);
        // The group may hold several lines, all under one header: the TLS row writes "[mqtt]",
        // "host=broker" and "tls=true".
        writeFile(devicesettings::filePath(), "[mqtt]\n" + group + '\n');
        const std::optional<BrokerSettings> broker = devicesettings::storedBroker();
        // Ends the test if no broker was read, before the empty optional could be dereferenced.
        QVERIFY(broker);
        QCOMPARE(broker->host, QStringLiteral("broker"));
        QCOMPARE(broker->port, port);
        QCOMPARE(broker->tls, tls);
        QCOMPARE(broker->queueLimit, queueLimit);
    }

    // Only CDC-ACM interfaces whose protocol is V.250 are modems that speak AT commands.
    void modemPortsFromSysfs() {
        ModemPortTree ports;
        // Added before ttyACM2 on purpose. The result must be ordered by number, whereas sorting
        // as text would put ttyACM10 first.
        ports.addPort(QStringLiteral("ttyACM10"));
        ports.addPort(QStringLiteral("ttyACM2"));
        ports.addPort(QStringLiteral("ttyACM1"), {}, "00"); // a CDC-ACM gadget without AT commands
        ports.addPort(QStringLiteral("ttyUSB0"));           // not a CDC-ACM port
        QDir(ports.roots().tty).mkpath(QStringLiteral("ttyACM3")); // no interface described
        const QString devices = ports.roots().devices;
        // The results are full paths below the devices root, not bare port names.
        QCOMPARE(modem::atModemPorts(ports.roots()),
                 (QStringList{devices + "/ttyACM2", devices + "/ttyACM10"}));
    }
};

QTEST_GUILESS_MAIN(TestDeviceRegistry)
#include "tst_deviceregistry.moc"
