#include "device/lineaudio/ClipTransmitter.h"
#include "device/lineaudio/LineAudioSchemes.h"
#include "device/lineaudio/RecordingComposer.h"
#include "fixtures/ControlProbe.h"
#include "fixtures/LineAudioFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lineaudio;
using controlprobe::EventRecorder;
using controlprobe::parameter;
using lineaudiofixtures::etsiMessage;

// Capture through ALSA. No sound card is needed: ALSA's file plugin hands a capture stream the
// contents of a file, here two lines of generated audio.
class LineAudioAlsaTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        RecordingComposer recording(2, 4);
        recording.place(1, 0.3,
                        transmit::fskBurst(ClipStandard::EtsiFsk, etsiMessage("05321111111")));
        recording.place(2, 1.8,
                        transmit::fskBurst(ClipStandard::BellFsk, etsiMessage("2125550147")));
        recording.addNoise(1, -60);
        recording.addNoise(2, -60);
        const std::vector<int16_t> frames = recording.interleaved();
        QFile raw(m_dir.filePath(QStringLiteral("lines.raw")));
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write(reinterpret_cast<const char*>(frames.data()), qint64(frames.size() * 2));
        raw.close();

        QFile config(m_dir.filePath(QStringLiteral("asound.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("</usr/share/alsa/alsa.conf>\n"
                     "pcm.lineaudiotest {\n"
                     "    type file\n"
                     "    slave.pcm null\n"
                     "    file \"/dev/null\"\n"
                     "    infile \"" +
                     QFile::encodeName(raw.fileName()) +
                     "\"\n"
                     "    format raw\n"
                     "}\n");
        config.close();
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(config.fileName()));
    }

    void capturesEachLine() {
        EventRecorder sink;
        const auto control =
            makeAlsaControl(DeviceArgument::fromText(QStringLiteral("lineaudiotest#2")));
        control->advise(&sink);
        const ControlStatus started = control->startMonitoring();
        QVERIFY2(started.ok, qPrintable(started.description));
        QCOMPARE(parameter(*control, "devicemodel"), QStringLiteral("lineaudiotest"));
        QVERIFY(parameter(*control, "serial").startsWith(QStringLiteral("ALSA-")));
        QTRY_COMPARE(sink.calls.size(), size_t(2));
        QCOMPARE(sink.calls[0][1], QStringLiteral("1"));
        QCOMPARE(sink.calls[0][2], QStringLiteral("05321111111"));
        QCOMPARE(sink.calls[1][1], QStringLiteral("2"));
        QCOMPARE(sink.calls[1][2], QStringLiteral("2125550147"));
    }

    void cannotOpen_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("says");
        QTest::newRow("no such PCM") << "nosuchpcm"
                                     << "Ses kartı cihazı nosuchpcm açılamıyor: ";
        QTest::newRow("no such card") << "plughw:7"
                                      << "Ses kartı cihazı plughw:7 açılamıyor: ";
    }
    void cannotOpen() {
        QFETCH(QString, argument);
        QFETCH(QString, says);
        const auto control = makeAlsaControl(DeviceArgument::fromText(argument));
        const ControlStatus started = control->startMonitoring();
        QVERIFY(!started.ok);
        QVERIFY2(started.description.contains(says), qPrintable(started.description));
        // Told once by StartMonitoring; the polls then see no device.
        QCOMPARE(parameter(*control, "devicemodel"), QString());
    }
};

QTEST_GUILESS_MAIN(LineAudioAlsaTest)
#include "tst_lineaudio_alsa.moc"
