#include "fixtures/StderrCapture.h"
#include "platform/Beep.h"
#include "platform/TonePlayer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <thread>

#include <alsa/asoundlib.h>

namespace {

// Points ALSA's configuration at our own file, so that "default" is what the test says.
void useAlsaConfiguration(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(path));
}

struct Wave {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    QList<qint16> samples;
};

Wave readWave(const QString& path) {
    Wave wave;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return wave;
    const QByteArray data = file.readAll();
    if (data.size() < 44 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return wave;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    for (qsizetype at = 12; at + 8 <= data.size();) {
        const QByteArray id = data.mid(at, 4);
        const qsizetype size = qFromLittleEndian<quint32>(bytes + at + 4);
        if (id == "fmt ") {
            wave.channels = qFromLittleEndian<quint16>(bytes + at + 10);
            wave.rate = static_cast<int>(qFromLittleEndian<quint32>(bytes + at + 12));
            wave.bits = qFromLittleEndian<quint16>(bytes + at + 22);
        } else if (id == "data") {
            for (qsizetype i = at + 8; i + 1 < at + 8 + size && i + 1 < data.size(); i += 2)
                wave.samples.append(qFromLittleEndian<qint16>(bytes + i));
        }
        at += 8 + size;
    }
    return wave;
}

// Opens devices that keep what they play, and notes each opening and the thread it ran on.
struct FakeOpenings {
    struct Device : ToneModule::Device {
        explicit Device(QList<std::size_t>& played)
            : played(played) {}
        bool play(const std::vector<std::int16_t>& samples) override {
            played.append(samples.size());
            return true;
        }
        QList<std::size_t>& played;
    };

    TonePlayer::OpenDevice opener() {
        return [this]() -> std::unique_ptr<ToneModule::Device> {
            ++count;
            thread = std::this_thread::get_id();
            if (!available)
                return nullptr;
            return std::make_unique<Device>(played);
        };
    }

    int count = 0;
    std::thread::id thread;
    bool available = true;
    QList<std::size_t> played;
};

} // namespace

class BeepTest : public QObject {
    Q_OBJECT
private slots:
    void silentWithoutASoundDevice();
    void playsTheToneOnTheDefaultDevice_data();
    void playsTheToneOnTheDefaultDevice();
    void keepsTheDeviceOpenBetweenTones();
    void triesAMissingDeviceAgainOnlyAfterAWhile();
    void preparingOpensTheDeviceOnAThreadOfItsOwn();
    void aFailedPreparationWaitsAsAFailedToneDoes();
    void sinkTakesTheToneInstead();

private:
    // Points "default" at a WAV file of that name, and returns the file's path.
    QString recordDefaultDevice(const QString& name);

    QTemporaryDir m_dir;
};

void BeepTest::silentWithoutASoundDevice() {
    // "default" leads to a device that does not exist; ALSA itself complains on stderr.
    useAlsaConfiguration(m_dir.filePath("none.conf"),
                         "pcm.!default { type plug slave.pcm \"missing\" }\n");
    {
        snd_lib_error_set_handler(nullptr);
        StderrCapture alsaAlone;
        snd_pcm_t* pcm = nullptr;
        QVERIFY(snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0);
        QVERIFY2(!alsaAlone.text().isEmpty(), "the set-up should make ALSA speak");
    }
    StderrCapture capture;
    Beep(1000, 100);
    QCOMPARE(capture.text(), QByteArray());
}

void BeepTest::playsTheToneOnTheDefaultDevice_data() {
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("duration");
    QTest::newRow("the call tone") << 1000 << 100;
    QTest::newRow("lower and longer") << 440 << 250;
}

void BeepTest::playsTheToneOnTheDefaultDevice() {
    QFETCH(int, frequency);
    QFETCH(int, duration);
    const QString wavePath = recordDefaultDevice(QStringLiteral("tone-%1").arg(frequency));
    {
        TonePlayer player;
        player.play(frequency, duration);
    }
    const Wave wave = readWave(wavePath);
    QCOMPARE(wave.channels, 1);
    QCOMPARE(wave.bits, 16);
    QVERIFY(wave.rate == 8000 || wave.rate == 44100);
    QCOMPARE(wave.samples.size(), wave.rate * duration / 1000);
    // A sine crosses zero twice a period.
    int crossings = 0;
    qint16 loudest = 0;
    for (qsizetype i = 1; i < wave.samples.size(); ++i) {
        if ((wave.samples[i - 1] < 0) != (wave.samples[i] < 0))
            ++crossings;
        loudest = std::max<qint16>(loudest, qAbs(wave.samples[i]));
    }
    const int expected = 2 * frequency * duration / 1000;
    QVERIFY2(qAbs(crossings - expected) <= 2, qPrintable(QString::number(crossings)));
    QVERIFY(loudest > 8000);
}

void BeepTest::keepsTheDeviceOpenBetweenTones() {
    // The file plugin starts its file afresh at every opening: one file with all three tones in
    // it was written through one opening.
    const QString wavePath = recordDefaultDevice(QStringLiteral("kept"));
    {
        TonePlayer player;
        for (int i = 0; i < 3; ++i)
            player.play(1000, 100);
    }
    const Wave wave = readWave(wavePath);
    QCOMPARE(wave.samples.size(), 3 * wave.rate / 10);
}

void BeepTest::triesAMissingDeviceAgainOnlyAfterAWhile() {
    useAlsaConfiguration(m_dir.filePath("missing.conf"),
                         "pcm.!default { type plug slave.pcm \"missing\" }\n");
    QString wavePath;
    {
        TonePlayer::Clock::time_point now{};
        TonePlayer player([&] { return now; });
        player.play(1000, 100);
        // A card plugged in: not looked for until the wait is over, then used and kept.
        wavePath = recordDefaultDevice(QStringLiteral("later"));
        now += TonePlayer::RetryAfter - std::chrono::seconds(1);
        player.play(1000, 100);
        QVERIFY(!QFile::exists(wavePath));
        now += std::chrono::seconds(1);
        player.play(1000, 100);
        player.play(1000, 100);
    }
    const Wave wave = readWave(wavePath);
    QCOMPARE(wave.samples.size(), 2 * wave.rate / 10);
}

void BeepTest::preparingOpensTheDeviceOnAThreadOfItsOwn() {
    FakeOpenings openings;
    {
        TonePlayer player([] { return TonePlayer::Clock::time_point{}; }, openings.opener());
        player.prepare();
        player.prepare();
        player.play(1000, 100);
        player.prepare();
        player.play(1000, 100);
    }
    QCOMPARE(openings.count, 1);
    QVERIFY(openings.thread != std::this_thread::get_id());
    QCOMPARE(openings.played, (QList<std::size_t>{4410, 4410}));
}

void BeepTest::aFailedPreparationWaitsAsAFailedToneDoes() {
    FakeOpenings openings;
    openings.available = false;
    TonePlayer::Clock::time_point now{};
    TonePlayer player([&] { return now; }, openings.opener());
    player.prepare();
    now += TonePlayer::RetryAfter - std::chrono::seconds(1);
    player.play(1000, 100);
    player.prepare();
    player.play(1000, 100);
    QCOMPARE(openings.count, 1);
    // A card plugged in since: found at the first tone after the wait.
    openings.available = true;
    now += std::chrono::seconds(1);
    player.play(1000, 100);
    QCOMPARE(openings.count, 2);
    QCOMPARE(openings.played.size(), 1);
}

QString BeepTest::recordDefaultDevice(const QString& name) {
    // ALSA's file plugin writes what "default" plays into a WAV file.
    const QString wavePath = m_dir.filePath(name + QStringLiteral(".wav"));
    // A configuration file of its own for each case: ALSA rereads only files it has not seen.
    useAlsaConfiguration(m_dir.filePath(name + QStringLiteral(".conf")),
                         "pcm.!default { type file slave.pcm { type null } file \"" +
                             QFile::encodeName(wavePath) + "\" format \"wav\" }\n");
    return wavePath;
}

void BeepTest::sinkTakesTheToneInstead() {
    QList<QPair<int, int>> tones;
    beep::setSink([&](int frequency, int duration) { tones.append({frequency, duration}); });
    Beep(1000, 100);
    beep::setSink({});
    QCOMPARE(tones, (QList<QPair<int, int>>{{1000, 100}}));
}

QTEST_GUILESS_MAIN(BeepTest)
#include "tst_platform_beep.moc"
