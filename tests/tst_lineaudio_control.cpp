#include "device/ControlRegistry.h"
#include "device/DeviceSettings.h"
#include "device/lineaudio/CallerIdText.h"
#include "device/lineaudio/ClipTransmitter.h"
#include "device/lineaudio/DemoRecording.h"
#include "device/lineaudio/DemoSource.h"
#include "device/lineaudio/LineAudioControl.h"
#include "device/lineaudio/LineAudioSchemes.h"
#include "device/lineaudio/MultiLineDecoder.h"
#include "device/lineaudio/RecordingComposer.h"
#include "device/lineaudio/WavSource.h"
#include "fixtures/ControlProbe.h"
#include "fixtures/LineAudioFixtures.h"
#include "fixtures/RefusedFiles.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <limits>

using namespace lineaudio;
using controlprobe::EventRecorder;
using controlprobe::parameter;
using lineaudiofixtures::etsiMessage;
using lineaudiofixtures::writeRecording;

namespace {

struct Monitored {
    std::unique_ptr<LineAudioControl> control;
    EventRecorder sink;
    ControlStatus started;
};

// The control on a recording read as fast as it goes (the program's wav: replays at real pace).
std::unique_ptr<Monitored> monitor(const QString& path, bool reportBroken = false) {
    auto source =
        std::make_unique<WavSource>(QFile::encodeName(path), WavSource::Pace::AsFastAsPossible);
    source->setRetryMilliseconds(10);
    auto monitored = std::make_unique<Monitored>();
    monitored->control = std::make_unique<LineAudioControl>(std::move(source));
    monitored->control->advise(&monitored->sink);
    monitored->control->putProperty201(reportBroken);
    monitored->started = monitored->control->startMonitoring();
    return monitored;
}

// Two calls on line 1, 2 s apart.
std::vector<int16_t> twoCalls(int lines = 1, int line = 1) {
    RecordingComposer recording(lines, 5);
    recording.place(line, 0.3,
                    transmit::fskBurst(ClipStandard::EtsiFsk, etsiMessage("05321111111")));
    recording.place(line, 2.5,
                    transmit::fskBurst(ClipStandard::EtsiFsk, etsiMessage("05322222222")));
    for (int l = 1; l <= lines; ++l)
        recording.addNoise(l, -60);
    return recording.interleaved();
}

// A capture device that is unplugged after its audio and stays away until the test plugs it in;
// the second time its audio simply ends.
class VanishingSource : public AudioSource {
public:
    explicit VanishingSource(std::vector<int16_t> audio)
        : m_audio(std::move(audio)) {}

    std::atomic<bool> pluggedIn{true};
    std::atomic<int> openings{0};

    ControlStatus open() override {
        ++openings;
        m_at = 0;
        return pluggedIn ? ControlStatus::success()
                         : ControlStatus::failure(QStringLiteral("No such device"));
    }
    void close() override {}
    Read read(int16_t* frames, int maxFrames) override {
        Read read;
        if (m_at >= m_audio.size() && !m_vanished) {
            m_vanished = true;
            pluggedIn = false;
            read.failure = QStringLiteral("The line interface is gone");
            return read;
        }
        read.ended = m_at >= m_audio.size();
        read.frames = int(std::min(m_audio.size() - m_at, size_t(maxFrames)));
        std::copy_n(m_audio.begin() + ptrdiff_t(m_at), read.frames, frames);
        m_at += size_t(read.frames);
        return read;
    }
    int lines() const override { return 1; }
    QString model() const override { return QStringLiteral("Line interface"); }
    QString serial() const override { return QStringLiteral("LI-1"); }
    Pace pace() const override { return Pace::OwnClock; }
    int retryMilliseconds() const override { return 5; }

private:
    std::vector<int16_t> m_audio;
    size_t m_at = 0;
    bool m_vanished = false;
};

// A recording that another program cuts to keptBytes as soon as it starts playing.
class CutWhilePlaying : public AudioSource {
public:
    CutWhilePlaying(const QString& file, qint64 keptBytes)
        : m_file(file)
        , m_keptBytes(keptBytes)
        , m_recording(QFile::encodeName(file), Pace::AsFastAsPossible) {
        m_recording.setRetryMilliseconds(5);
    }

    std::atomic<int> openings{0};

    ControlStatus open() override {
        ++openings;
        return m_recording.open();
    }
    void close() override { m_recording.close(); }
    Read read(int16_t* frames, int maxFrames) override {
        if (!m_cut)
            m_cut = QFile::resize(m_file, m_keptBytes);
        return m_recording.read(frames, maxFrames);
    }
    int lines() const override { return m_recording.lines(); }
    QString model() const override { return m_recording.model(); }
    QString serial() const override { return m_recording.serial(); }
    Pace pace() const override { return m_recording.pace(); }
    int retryMilliseconds() const override { return m_recording.retryMilliseconds(); }

private:
    QString m_file;
    qint64 m_keptBytes;
    WavSource m_recording;
    bool m_cut = false;
};

// A source whose audio needs a module that cannot be loaded, as the demo's bursts need spandsp's:
// its reads throw, as composing a burst then does.
class NeedsAMissingModule : public AudioSource {
public:
    std::atomic<int> openings{0};

    ControlStatus open() override {
        ++openings;
        return ControlStatus::success();
    }
    void close() override {}
    Read read(int16_t*, int) override {
        throw EControlError(QStringLiteral("program bileşeni libcallerid-spandsp.so bulunamadı, "
                                           "program eksik kurulmuş"));
    }
    int lines() const override { return 1; }
    QString model() const override { return QStringLiteral("Demo kaydı"); }
    QString serial() const override { return QStringLiteral("DEMO-1"); }
    Pace pace() const override { return Pace::AsFastAsPossible; }
    int retryMilliseconds() const override { return 5; }
};

} // namespace

// The line-audio control as the program meets it: operations, events from the worker thread,
// and recordings that cannot be read.
class LineAudioControlTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Writes bytes over a recording's header where it stands, as another program would.
    static void overwrite(const QString& file, qint64 offset, QByteArrayView bytes) {
        QFile wav(file);
        QVERIFY(wav.open(QIODevice::ReadWrite));
        QVERIFY(wav.seek(offset));
        QCOMPARE(wav.write(bytes.data(), bytes.size()), bytes.size());
    }

    // The control plays both calls of the recording and tells nothing of it.
    static void playsBothCallsUntold(const QString& file) {
        auto monitored = monitor(file);
        QTRY_COMPARE(monitored->sink.calls.size(), size_t(2));
        QString model;
        const ControlStatus status = monitored->control->getParameter("devicemodel", model);
        QVERIFY2(status.ok, qPrintable(status.description));
    }

private slots:
    void decodesARecording_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("sampleRate");
        QTest::newRow("PCM 16-bit, 8 kHz") << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 8000;
        QTest::newRow("A-law") << (SF_FORMAT_WAV | SF_FORMAT_ALAW) << 8000;
        QTest::newRow("u-law") << (SF_FORMAT_WAV | SF_FORMAT_ULAW) << 8000;
        QTest::newRow("IMA ADPCM") << (SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM) << 8000;
        QTest::newRow("PCM 16-bit, 44.1 kHz") << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 44100;
        QTest::newRow("float, 11.025 kHz") << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 11025;
        QTest::newRow("FLAC, 16 kHz") << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 16000;
    }
    void decodesARecording() {
        QFETCH(int, format);
        QFETCH(int, sampleRate);
        const QString file = path(QStringLiteral("calls.wav"));
        QVERIFY(writeRecording(file, twoCalls(), 1, format, sampleRate));

        auto monitored = monitor(file);
        QVERIFY(monitored->started.ok);
        QCOMPARE(parameter(*monitored->control, "devicemodel"), QStringLiteral("calls.wav"));
        const QString serial = parameter(*monitored->control, "serial");
        QVERIFY(serial.startsWith(QStringLiteral("WAV-")));
        QTRY_COMPARE(monitored->sink.calls.size(), size_t(2));
        const QStringList& first = monitored->sink.calls[0];
        QCOMPARE(first.size(), 5);
        QCOMPARE(first[0], serial);
        QCOMPARE(first[1], QStringLiteral("1"));
        QCOMPARE(first[2], QStringLiteral("05321111111"));
        QVERIFY2(first[3].startsWith(QStringLiteral("14.03.")) && first[3].endsWith(" 15:30"),
                 qPrintable(first[3]));
        QCOMPARE(first[4], QStringLiteral("AHMET YILMAZ"));
        QCOMPARE(monitored->sink.calls[1][2], QStringLiteral("05322222222"));
        QVERIFY(!monitored->sink.levels.empty());
        QCOMPARE(monitored->sink.levels.front().size(), 8);
    }

    void reportsEachLine() {
        const QString file = path(QStringLiteral("four.wav"));
        QVERIFY(writeRecording(file, twoCalls(4, 3), 4, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        auto monitored = monitor(file);
        QTRY_COMPARE(monitored->sink.calls.size(), size_t(2));
        QCOMPARE(monitored->sink.calls[0][1], QStringLiteral("3"));
        // Four lines of noise at -60 dBFS; the four levels the device does not have are 0.
        const QStringList quiet = monitored->sink.levels.back();
        QCOMPARE(quiet.mid(4), (QStringList{"0", "0", "0", "0"}));
    }

    void brokenMessagesOnlyOnRequest_data() {
        QTest::addColumn<bool>("reportBroken");
        QTest::addColumn<int>("calls");
        QTest::newRow("property 201 false") << false << 1;
        QTest::newRow("property 201 true") << true << 2;
    }
    void brokenMessagesOnlyOnRequest() {
        QFETCH(bool, reportBroken);
        QFETCH(int, calls);
        RecordingComposer recording(1, 5);
        recording.place(1, 0.3,
                        transmit::fskBurst(ClipStandard::EtsiFsk, etsiMessage("05321111111"),
                                           {.breakChecksum = true}));
        recording.place(1, 2.5,
                        transmit::fskBurst(ClipStandard::EtsiFsk, etsiMessage("05322222222")));
        const QString file = path(QStringLiteral("broken.wav"));
        QVERIFY(writeRecording(file, recording.interleaved(), 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        auto monitored = monitor(file, reportBroken);
        // The sound call comes last: once it is there, everything before it has been decided.
        QTRY_VERIFY(!monitored->sink.calls.empty() &&
                    monitored->sink.calls.back()[2] == QStringLiteral("05322222222"));
        QCOMPARE(int(monitored->sink.calls.size()), calls);
        if (reportBroken)
            QVERIFY(monitored->sink.calls[0][4].contains(QStringLiteral("Sağlama hatası")));
    }

    void cannotReadTheRecording_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QByteArray() << "okunamıyor: böyle bir dosya yok";
        QTest::newRow("not a sound file")
            << QByteArray(4000, 'x') << "okunamıyor: biçimi tanınmıyor, ses kaydı değil";
        QTest::newRow("a header only") << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16)
                                       << "okunamıyor: bozuk ya da desteklenmeyen bir kayıt (";
    }
    void cannotReadTheRecording() {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        const QString file = path(QStringLiteral("bad.wav"));
        QFile::remove(file);
        if (!content.isEmpty()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        auto monitored = monitor(file);
        QVERIFY(!monitored->started.ok);
        QVERIFY(monitored->started.description.contains(file));
        QVERIFY2(monitored->started.description.contains(says),
                 qPrintable(monitored->started.description));
        // Told once; from then on the device is simply not there.
        QCOMPARE(parameter(*monitored->control, "devicemodel"), QString());
        QCOMPARE(parameter(*monitored->control, "serial"), QString());
    }

    // Refused at once, so that StartMonitoring returns: opening a FIFO would wait for a writer,
    // and a device or a directory is no recording.
    void notARegularFile_data() { refusedfiles::addRows(m_dir.path()); }
    void notARegularFile() {
        QFETCH(QByteArray, file);
        QFETCH(QString, reason);
        // As the program starts it: StartMonitoring returns, failing.
        const auto control = makeWavControl(DeviceArgument::fromBytes(file));
        const ControlStatus started = control->startMonitoring();
        QVERIFY(!started.ok);
        QCOMPARE(started.description,
                 "Kayıt " + QFile::decodeName(file) + " okunamıyor: " + reason);
    }

    // The name is opened as the bytes it is, wherever the setting comes from, and messages show
    // it as written.
    void fileNames_data() {
        QTest::addColumn<bool>("fromSettingsFile");
        QTest::newRow("in CALLERID_DEVICE") << false;
        // As `callerid-devices --use` stores it: bytes that are no UTF-8 as @ByteArray(...).
        QTest::newRow("in the settings file") << true;
    }
    void fileNames() {
        QFETCH(bool, fromSettingsFile);
        const QByteArray dir = QFile::encodeName(m_dir.path()) + '/';
        const QByteArray latin5 = dir + "kay\xFDt.wav";
        const QString aside = path(QStringLiteral("aside.wav"));
        QVERIFY(writeRecording(aside, twoCalls(), 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        QCOMPARE(::rename(QFile::encodeName(aside).constData(), latin5.constData()), 0);
        WavSource source(latin5, WavSource::Pace::AsFastAsPossible);
        const ControlStatus opened = source.open();
        // As the program meets it.
        const DeviceArgument setting = DeviceArgument::fromBytes("wav:" + latin5);
        QTemporaryDir config;
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        if (fromSettingsFile) {
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
            QString reason;
            QVERIFY2(devicesettings::storeDevice(setting, reason), qPrintable(reason));
        } else {
            qputenv("CALLERID_DEVICE", setting.bytes);
        }
        const auto control = controls::create(controls::OrvexClassId);
        qunsetenv("CALLERID_DEVICE");
        qputenv("XDG_CONFIG_HOME", configHome);
        const ControlStatus started = control->startMonitoring();
        // The temporary folder removes its files by name as text, which this one is not.
        ::unlink(latin5.constData());
        QVERIFY2(opened.ok, qPrintable(opened.description));
        QCOMPARE(source.model(), QStringLiteral("kayıt.wav"));
        QVERIFY2(started.ok, qPrintable(started.description));
        QCOMPARE(parameter(*control, "devicemodel"), QStringLiteral("kayıt.wav"));
    }

    // A per cent sign in a name is no placeholder of the message.
    void percentInAName() {
        WavSource percent(QFile::encodeName(path("a%2b.wav")), WavSource::Pace::AsFastAsPossible);
        QCOMPARE(percent.open().description,
                 "Kayıt " + path("a%2b.wav") + " okunamıyor: böyle bir dosya yok");
    }

    // What a streaming recorder writes before it finishes: lengths it cannot know yet.
    void aStreamingHeaderIsNoCutShortRecording_data() {
        QTest::addColumn<quint32>("length");
        QTest::newRow("0xFFFFFFFF") << quint32(0xFFFFFFFF);
        QTest::newRow("0x7FFFFFFF") << quint32(0x7FFFFFFF);
    }
    void aStreamingHeaderIsNoCutShortRecording() {
        QFETCH(quint32, length);
        const QString file = path(QStringLiteral("streaming.wav"));
        QVERIFY(writeRecording(file, twoCalls(), 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        const char bytes[] = {char(length), char(length >> 8), char(length >> 16),
                              char(length >> 24)};
        for (const qint64 offset : {4, 40}) // the RIFF and the data chunk's lengths
            overwrite(file, offset, QByteArrayView(bytes, 4));
        playsBothCallsUntold(file);
    }

    // A recording that another program cuts while it plays ends early: it plays to where the
    // cut is, and its end is told as a failure.
    void aRecordingCutWhileItPlays() {
        const QString file = path(QStringLiteral("shrinking.wav"));
        QVERIFY(writeRecording(file, twoCalls(), 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        WavSource source(QFile::encodeName(file), WavSource::Pace::AsFastAsPossible);
        QVERIFY(source.open().ok);
        std::vector<int16_t> frames(800);
        QCOMPARE(source.read(frames.data(), 800).frames, 800);
        QVERIFY(QFile::resize(file, 44 + 2 * 8000)); // one second of audio
        int played = 800;
        AudioSource::Read read;
        while (!(read = source.read(frames.data(), 800)).ended) {
            QVERIFY(read.failure.isEmpty() && read.warning.isEmpty());
            played += read.frames;
        }
        QCOMPARE(played, 8000);
        QCOMPARE(read.failure, "Kayıt " + file + " çalınırken kesildi");
    }

    // Cut while it plays, the device is told once and is gone: not connected, and not played
    // again, which would tell the call before the cut twice.
    void aRecordingCutWhileItPlaysIsGone() {
        const QString file = path(QStringLiteral("cut-while-playing.wav"));
        QVERIFY(writeRecording(file, twoCalls(), 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        auto source = std::make_unique<CutWhilePlaying>(file, 44 + 2 * 8000 * 2);
        const CutWhilePlaying& recording = *source;
        EventRecorder sink;
        LineAudioControl control(std::move(source));
        control.advise(&sink);
        QVERIFY(control.startMonitoring().ok);
        const QString told = "failed: Kayıt " + file + " çalınırken kesildi";
        QStringList polls;
        QTRY_VERIFY((polls << parameter(control, "devicemodel"), polls.contains(told)));
        QCOMPARE(polls.count(told), 1);
        QCOMPARE(parameter(control, "devicemodel"), QString());
        QTRY_COMPARE(sink.calls.size(), size_t(1));
        QCOMPARE(recording.openings, 1);
        QCOMPARE(parameter(control, "devicemodel"), QString());
    }

    // A module the device cannot do without is told once as the device's failure, and the
    // device stays away: opening it again would not bring the module.
    void aMissingModuleFailsTheDeviceOnce() {
        auto source = std::make_unique<NeedsAMissingModule>();
        const NeedsAMissingModule& needy = *source;
        LineAudioControl control(std::move(source));
        QVERIFY(control.startMonitoring().ok);
        const QString told = QStringLiteral("failed: program bileşeni libcallerid-spandsp.so "
                                            "bulunamadı, program eksik kurulmuş");
        QStringList polls;
        QTRY_VERIFY((polls << parameter(control, "devicemodel"), polls.contains(told)));
        QCOMPARE(polls.count(told), 1);
        QCOMPARE(parameter(control, "devicemodel"), QString());
        QCOMPARE(needy.openings, 1);
    }

    // Settings the line-audio schemes cannot take are refused when the control is made, saying
    // what is wrong.
    void refusedSettings_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("message");
        QTest::newRow("wav without a file")
            << QByteArray("wav:") << "Kayıt cihazı bir dosya ister: wav:DOSYA";
        QTest::newRow("alsa without a PCM")
            << QByteArray("alsa:") << "Ses kartı cihazı bir PCM adı ister: alsa:PCM";
        const QString lines = "Hat sayısı 1 ile 4 arası bir sayı olmalı: %1";
        QTest::newRow("no lines") << QByteArray("alsa:null#0") << lines.arg("alsa:null#0");
        QTest::newRow("five lines") << QByteArray("alsa:null#5") << lines.arg("alsa:null#5");
        QTest::newRow("lines not a number")
            << QByteArray("alsa:null#abc") << lines.arg("alsa:null#abc");
        QTest::newRow("lines left out") << QByteArray("alsa:null#") << lines.arg("alsa:null#");
        QTest::newRow("demo with more")
            << QByteArray("demo:extra")
            << "Demo cihazı başka bir şey almaz: demo:extra yerine demo";
    }
    void refusedSettings() {
        QFETCH(QByteArray, setting);
        QFETCH(QString, message);
        qputenv("CALLERID_DEVICE", setting);
        try {
            controls::create(controls::OrvexClassId);
            QFAIL("the setting was taken");
        } catch (const EControlError& e) {
            QCOMPARE(e.message(), message);
        }
        qunsetenv("CALLERID_DEVICE");
    }

    void tooManyChannels() {
        const QString file = path(QStringLiteral("six.wav"));
        QVERIFY(writeRecording(file, std::vector<int16_t>(6 * 800), 6,
                               SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        auto monitored = monitor(file);
        QVERIFY(!monitored->started.ok);
        QVERIFY(monitored->started.description.contains(QStringLiteral("6 kanalı var")));
    }

    void sampleRateOutOfReach_data() {
        QTest::addColumn<int>("sampleRate");
        QTest::newRow("31 Hz") << 31;
        QTest::newRow("2048001 Hz") << 2048001;
    }
    void sampleRateOutOfReach() {
        QFETCH(int, sampleRate);
        const QString file = path(QStringLiteral("rate.wav"));
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* out = sf_open(QFile::encodeName(file).constData(), SFM_WRITE, &info);
        QVERIFY(out);
        const std::vector<int16_t> silence(800);
        sf_writef_short(out, silence.data(), sf_count_t(silence.size()));
        sf_close(out);

        auto monitored = monitor(file);
        QVERIFY(!monitored->started.ok);
        QVERIFY2(monitored->started.description.contains(
                     QStringLiteral("örnekleme hızı %1 Hz").arg(sampleRate)),
                 qPrintable(monitored->started.description));
    }

    void recoversWhenTheRecordingAppears() {
        const QString file = path(QStringLiteral("later.wav"));
        QFile::remove(file);
        auto monitored = monitor(file);
        QVERIFY(!monitored->started.ok);
        QCOMPARE(parameter(*monitored->control, "devicemodel"), QString());
        // Written aside and moved in whole, so that the control never sees half a file.
        const QString aside = path(QStringLiteral("aside.wav"));
        QVERIFY(writeRecording(aside, twoCalls(), 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        QVERIFY(QFile::rename(aside, file));
        QTRY_COMPARE(parameter(*monitored->control, "devicemodel"), QStringLiteral("later.wav"));
        QTRY_COMPARE(monitored->sink.calls.size(), size_t(2));
    }

    void reportsACutShortRecordingOnce() {
        const QString whole = path(QStringLiteral("whole.wav"));
        QVERIFY(writeRecording(whole, twoCalls(), 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        QFile in(whole);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QString cut = path(QStringLiteral("cut.wav"));
        QFile out(cut);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(in.read(44 + 2 * 8000 * 2)); // the header and the first two seconds
        out.close();

        auto monitored = monitor(cut);
        QVERIFY(monitored->started.ok);
        QTRY_COMPARE(monitored->sink.calls.size(), size_t(1));
        QString model;
        const ControlStatus status = monitored->control->getParameter("devicemodel", model);
        QVERIFY(!status.ok);
        QVERIFY(status.description.contains(QStringLiteral("yarıda kesilmiş")));
        QCOMPARE(parameter(*monitored->control, "devicemodel"), QStringLiteral("cut.wav"));
    }

    // libsndfile remarks on a byte rate that does not fit the format as it does on a chunk
    // longer than the file; sox writes such byte rates for IMA ADPCM.
    void anOddByteRateIsNoCutShortRecording() {
        const QString file = path(QStringLiteral("byterate.wav"));
        QVERIFY(writeRecording(file, twoCalls(), 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        const char oddRate[] = {char(0x81), 0x3e, 0, 0}; // 16001
        overwrite(file, 28, QByteArrayView(oddRate, 4)); // the fmt chunk's bytes a second
        playsBothCallsUntold(file);
    }

    void replacesInvalidSamples() {
        std::vector<float> samples(8000 * 4);
        const auto burst = transmit::fskBurst(ClipStandard::EtsiFsk, etsiMessage("05321111111"));
        for (size_t i = 0; i < burst.size(); ++i)
            samples[2400 + i] = burst[i] / 32768.0f;
        for (size_t i = 0; i < 200; ++i)
            samples[i * 7] = i % 2 ? std::numeric_limits<float>::quiet_NaN()
                                   : std::numeric_limits<float>::infinity();
        const QString file = path(QStringLiteral("nan.wav"));
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* out = sf_open(QFile::encodeName(file).constData(), SFM_WRITE, &info);
        QVERIFY(out);
        sf_command(out, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
        sf_writef_float(out, samples.data(), sf_count_t(samples.size()));
        sf_close(out);

        auto monitored = monitor(file);
        QTRY_COMPARE(monitored->sink.calls.size(), size_t(1));
        QString model;
        const ControlStatus status = monitored->control->getParameter("devicemodel", model);
        QVERIFY(!status.ok);
        QVERIFY(status.description.contains(QStringLiteral("geçersiz örnekler")));
        QCOMPARE(parameter(*monitored->control, "devicemodel"), QStringLiteral("nan.wav"));
    }

    // Unplugged: told once, then no device however often it is tried; plugged back in: found
    // again, and decoding goes on.
    void aVanishedDeviceComesBack() {
        RecordingComposer recording(1, 2);
        recording.place(1, 0.3,
                        transmit::fskBurst(ClipStandard::EtsiFsk, etsiMessage("05321111111")));
        auto source = std::make_unique<VanishingSource>(recording.interleaved());
        VanishingSource& device = *source;
        EventRecorder sink;
        LineAudioControl control(std::move(source));
        control.advise(&sink);
        QVERIFY(control.startMonitoring().ok);
        QTRY_COMPARE(sink.calls.size(), size_t(1));
        QTRY_VERIFY(!device.pluggedIn);
        // Each poll is kept: the failure is told to one poll only.
        QStringList polls;
        QTRY_VERIFY((polls << parameter(control, "devicemodel"),
                     polls.contains(QStringLiteral("failed: The line interface is gone"))));
        QCOMPARE(polls.count(QStringLiteral("failed: The line interface is gone")), 1);
        const int openings = device.openings;
        QTRY_VERIFY(device.openings > openings + 3);
        QCOMPARE(parameter(control, "devicemodel"), QString());
        device.pluggedIn = true;
        QTRY_COMPARE(parameter(control, "devicemodel"), QStringLiteral("Line interface"));
        QTRY_COMPARE(sink.calls.size(), size_t(2));
        QCOMPARE(sink.calls[1][0], QStringLiteral("LI-1"));
    }

    void unknownParameterFails() {
        const QString file = path(QStringLiteral("calls.wav"));
        QVERIFY(writeRecording(file, twoCalls(), 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        auto monitored = monitor(file);
        QString value;
        QVERIFY(!monitored->control->getParameter(QStringLiteral("firmware"), value).ok);
    }

    // Before StartMonitoring there is no device; destroying the control at any point returns.
    void noDeviceBeforeStartAndCleanShutdown() {
        const QString file = path(QStringLiteral("long.wav"));
        RecordingComposer recording(2, 30);
        QVERIFY(writeRecording(file, recording.interleaved(), 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        LineAudioControl control(
            std::make_unique<WavSource>(QFile::encodeName(file), WavSource::Pace::RealTime));
        QCOMPARE(parameter(control, "devicemodel"), QString());
        QVERIFY(control.startMonitoring().ok);
        QVERIFY(control.startMonitoring().ok);
        QCOMPARE(parameter(control, "devicemodel"), QStringLiteral("long.wav"));
    }

    // The demo device's calls carry the date and time at which they play, a new pass's its own.
    void demoCallsCarryTheirTime() {
        const QDateTime start(QDate(2026, 12, 21), QTime(10, 0));
        QDateTime passStart = start;
        DemoSource source([&] { return passStart; });
        QVERIFY(source.open().ok);
        QCOMPARE(source.lines(), 4);
        QStringList calls;
        QDateTime now;
        MultiLineDecoder decoder(
            source.lines(),
            [&](int line, const CallerId& call) {
                calls << QString::number(line) + u' ' + callertext::phoneNumber(call) + u' ' +
                             callertext::dateTime(call, now, now);
            },
            [](const std::vector<int>&) {});
        std::vector<int16_t> frames(4096 * size_t(source.lines()));
        const auto play = [&](double seconds) {
            for (int64_t end = decoder.position() + int64_t(seconds * SampleRate);
                 decoder.position() < end;) {
                now = start.addMSecs(decoder.position() * 1000 / SampleRate);
                const AudioSource::Read read = source.read(frames.data(), 4096);
                QVERIFY(read.failure.isEmpty() && !read.ended && read.frames > 0);
                decoder.process(frames.data(), read.frames);
            }
        };
        play(DemoRecordingSeconds);
        passStart = start.addSecs(qint64(DemoRecordingSeconds));
        play(10);
        decoder.flush();
        const QStringList expected{
            "1 02125550101 21.12.2026 10:00", "2 Numara gizli 21.12.2026 10:00",
            "3 2125550147 21.12.2026 10:00",  "4 05321234567 21.12.2026 10:00",
            "1 05329876543 21.12.2026 10:00", "2 Numara alınamadı 21.12.2026 10:00",
            "3 02165554433 21.12.2026 10:00", "4 2125550199 21.12.2026 10:00",
            "2 03125556677 21.12.2026 10:01", "1 05551234567 21.12.2026 10:01",
            "1 02125550101 21.12.2026 10:01",
        };
        QCOMPARE(calls, expected);
    }

    // The demo composes its pass as it is read; pieces of any size, cut inside its bursts too,
    // make up the same frames as the pass composed whole.
    void demoPassReadInPiecesIsTheWholePass() {
        const QDateTime start(QDate(2026, 12, 21), QTime(10, 0));
        const std::vector<int16_t> whole = composeDemoRecording(start).interleaved();
        QCOMPARE(int64_t(whole.size()),
                 int64_t(DemoRecordingSeconds * SampleRate) * DemoRecordingLines);
        DemoSource source([&] { return start; });
        QVERIFY(source.open().ok);
        std::vector<int16_t> pieces;
        std::vector<int16_t> frames(8000 * size_t(DemoRecordingLines));
        const int sizes[] = {1, 160, 799, 8000, 37};
        for (size_t i = 0; pieces.size() < whole.size(); ++i) {
            const int size = std::min<int>(sizes[i % std::size(sizes)],
                                           int(whole.size() - pieces.size()) / DemoRecordingLines);
            const AudioSource::Read read = source.read(frames.data(), size);
            QCOMPARE(read.frames, size);
            pieces.insert(pieces.end(), frames.begin(),
                          frames.begin() + ptrdiff_t(read.frames) * DemoRecordingLines);
        }
        QVERIFY(pieces == whole);
    }

    void registeredAsWav() {
        const QString file = path(QStringLiteral("calls.wav"));
        QVERIFY(writeRecording(file, twoCalls(), 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        qputenv("CALLERID_DEVICE", "wav:" + QFile::encodeName(file));
        const auto control = controls::create(controls::OrvexClassId);
        qunsetenv("CALLERID_DEVICE");
        QVERIFY(control->startMonitoring().ok);
        QCOMPARE(parameter(*control, "devicemodel"), QStringLiteral("calls.wav"));
    }
};

QTEST_GUILESS_MAIN(LineAudioControlTest)
#include "tst_lineaudio_control.moc"
