#include "device/lineaudio/WavSource.h"
#include "fixtures/LineAudioFixtures.h"
#include "linesim/FskTransmitter.h"
#include "linesim/Impairments.h"
#include "linesim/LineEvents.h"
#include "linesim/Timeline.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <random>

using namespace linesim;
using lineaudio::SampleRate;
using lineaudiofixtures::decode;

Q_DECLARE_METATYPE(linesim::FskModem)

// The FSK receivers on bursts from the line simulator, a transmitter written apart from them:
// messages without a channel seizure after whatever the line carried before, a carrier break
// between seizure and message, noise; and never a number that was not sent.
class LineAudioFskTest : public QObject {
    Q_OBJECT

private:
    struct Burst {
        Signal signal;
        QString number; // empty where no receiver should show the burst
    };
    using MakeBurst = std::function<Burst(std::mt19937&)>;

    struct Score {
        int right = 0;
        int wrong = 0;
    };

    // Between bursts: the receivers' gathering of one burst is over well before the next.
    static constexpr double GapSeconds = 0.7;

    static QString randomNumber(std::mt19937& random) {
        return "0532" + QString::number(1000000 + random() % 9000000);
    }

    static Bytes callMessage(const QString& number) {
        CallSetup call;
        call.dateTime = "03141530";
        call.callingNumber = number.toStdString();
        call.name = "MEHMET YILMAZ";
        return callSetupMessage(call);
    }

    // count bursts one after the other on one line, under white noise snrDb below them.
    static Timeline lineOf(const MakeBurst& make, int count, double snrDb, int sampleRate,
                           QStringList& sent) {
        std::mt19937 random(17);
        std::vector<Burst> bursts;
        size_t samples = 0;
        for (int i = 0; i < count; ++i) {
            bursts.push_back(make(random));
            samples += bursts.back().signal.size();
        }
        Timeline timeline(1, double(samples) / sampleRate + count * GapSeconds + 0.5, sampleRate);
        double at = GapSeconds;
        double burstRms = 0;
        for (const Burst& burst : bursts) {
            timeline.place(1, at, burst.signal);
            at += double(burst.signal.size()) / sampleRate + GapSeconds;
            burstRms = std::max(burstRms, activeRms(burst.signal));
            if (!burst.number.isEmpty())
                sent << burst.number;
        }
        std::mt19937 noise(23);
        addNoise(timeline.line(1), noiseRms(burstRms, snrDb), sampleRate, noise);
        return timeline;
    }

    static Score score(const lineaudiofixtures::Decoded& decoded, const QStringList& sent) {
        Score score;
        QStringList seen;
        for (const auto& call : decoded.calls) {
            if (!sent.contains(call.id.number))
                ++score.wrong;
            else if (!seen.contains(call.id.number))
                seen << call.id.number;
        }
        score.right = int(seen.size());
        return score;
    }

    // The recording as the control reads it: written at its own rate, resampled to 8 kHz.
    static std::vector<int16_t> throughWav(const Timeline& timeline) {
        QTemporaryDir dir;
        const QString path = dir.filePath("line.wav");
        if (!writeWav(path.toStdString(), timeline).empty())
            return {};
        lineaudio::WavSource source(QFile::encodeName(path),
                                    lineaudio::WavSource::Pace::AsFastAsPossible);
        if (!source.open().ok)
            return {};
        std::vector<int16_t> frames;
        int16_t block[1024];
        for (;;) {
            const lineaudio::AudioSource::Read read = source.read(block, 1024);
            frames.insert(frames.end(), block, block + read.frames);
            if (read.ended || !read.failure.isEmpty())
                return frames;
        }
    }

private slots:
    // On-hook after a dual-tone alert, call waiting after speech and the alert: marks, then the
    // message. Whatever came before, the first character is read right.
    void decodesWithoutSeizure_data() {
        QTest::addColumn<FskModem>("modem");
        QTest::addColumn<QString>("before"); // silence, speech or noise
        QTest::addColumn<int>("markBits");
        QTest::addColumn<double>("bitRateOffset");

        QTest::newRow("ETSI on-hook, 80 marks") << FskModem::V23 << "silence" << 80 << 0.0;
        QTest::newRow("ETSI on-hook, 55 marks, 1 % slow")
            << FskModem::V23 << "silence" << 55 << -0.01;
        QTest::newRow("ETSI call waiting, 80 marks") << FskModem::V23 << "speech" << 80 << 0.0;
        QTest::newRow("ETSI call waiting, 55 marks, 1 % fast")
            << FskModem::V23 << "speech" << 55 << 0.01;
        QTest::newRow("ETSI after noise, 55 marks") << FskModem::V23 << "noise" << 55 << 0.0;
        QTest::newRow("ETSI call waiting, 55 marks, 3 % slow")
            << FskModem::V23 << "speech" << 55 << -0.03;
        QTest::newRow("ETSI on-hook, 55 marks, 3 % fast")
            << FskModem::V23 << "silence" << 55 << 0.03;
        QTest::newRow("Bell call waiting, 80 marks") << FskModem::Bell202 << "speech" << 80 << 0.0;
        QTest::newRow("Bell call waiting, 55 marks, 1 % slow")
            << FskModem::Bell202 << "speech" << 55 << -0.01;
        QTest::newRow("Bell after noise, 55 marks, 1 % fast")
            << FskModem::Bell202 << "noise" << 55 << 0.01;
        QTest::newRow("Bell call waiting, 55 marks, 3 % slow")
            << FskModem::Bell202 << "speech" << 55 << -0.03;
    }
    void decodesWithoutSeizure() {
        QFETCH(FskModem, modem);
        QFETCH(QString, before);
        QFETCH(int, markBits);
        QFETCH(double, bitRateOffset);

        constexpr int Bursts = 20;
        const MakeBurst make = [&](std::mt19937& random) {
            Burst burst;
            const QString number = randomNumber(random);
            if (before == "speech")
                burst.signal = speechLike(1, SampleRate, random);
            else if (before == "noise")
                burst.signal = speechLike(1, SampleRate, random, -30);
            else
                burst.signal.resize(SampleRate);
            const Signal alert =
                dualToneAlert(modem == FskModem::Bell202 ? CasMs : OnHookAlertMs, SampleRate);
            burst.signal.insert(burst.signal.end(), alert.begin(), alert.end());
            burst.signal.resize(burst.signal.size() + size_t(0.1 * SampleRate));
            const Signal fsk = fskBurst(
                modem,
                seizurelessBurst(callMessage(number), markBits, {.bitRateOffset = bitRateOffset}),
                SampleRate);
            burst.signal.insert(burst.signal.end(), fsk.begin(), fsk.end());
            burst.number = number;
            return burst;
        };
        QStringList sent;
        const Timeline timeline = lineOf(make, Bursts, 20, SampleRate, sent);
        const Score got = score(decode(timeline.interleaved(), 1), sent);
        QCOMPARE(got.wrong, 0);
        QCOMPARE(got.right, Bursts);
    }

    // A landline drops the carrier between the seizure and the marks, and the message runs at
    // another rate than the seizure did: recorded at 44.1 kHz, as a sound card does.
    void decodesAfterACarrierBreak_data() {
        QTest::addColumn<FskModem>("modem");
        QTest::addColumn<double>("seizureOffset");
        QTest::addColumn<double>("messageOffset");
        QTest::newRow("Bell, message 1 % slower") << FskModem::Bell202 << 0.0 << -0.01;
        QTest::newRow("Bell, 1 % fast, message 1 % slower") << FskModem::Bell202 << 0.01 << 0.0;
        QTest::newRow("ETSI, message 2 % faster") << FskModem::V23 << -0.01 << 0.01;
    }
    void decodesAfterACarrierBreak() {
        QFETCH(FskModem, modem);
        QFETCH(double, seizureOffset);
        QFETCH(double, messageOffset);

        constexpr int Bursts = 10;
        constexpr int Rate = 44100;
        const MakeBurst make = [&](std::mt19937& random) {
            const QString number = randomNumber(random);
            const SegmentOptions message{.bitRateOffset = messageOffset, .phaseJumpRadians = 1.9};
            return Burst{fskBurst(modem,
                                  {seizure(SeizureBits, {.bitRateOffset = seizureOffset}),
                                   carrierOff(40), marks(MarkBits, message),
                                   characters(withChecksum(callMessage(number)), message),
                                   marks(ClosingMarkBits, message)},
                                  Rate),
                         number};
        };
        QStringList sent;
        const Timeline timeline = lineOf(make, Bursts, 40, Rate, sent);
        const Score got = score(decode(throughWav(timeline), 1), sent);
        QCOMPARE(got.wrong, 0);
        QCOMPARE(got.right, Bursts);
    }

    // One bit of the number flipped, the checksum that of the message as it was: however clear
    // or noisy the line, no message counts as intact, so none is shown as a call.
    void showsNoMessageWithAFlippedBit_data() {
        QTest::addColumn<FskModem>("modem");
        QTest::addColumn<double>("snr");
        QTest::newRow("ETSI, clean") << FskModem::V23 << 40.0;
        QTest::newRow("ETSI, 8 dB") << FskModem::V23 << 8.0;
        QTest::newRow("Bell, clean") << FskModem::Bell202 << 40.0;
        QTest::newRow("Bell, 8 dB") << FskModem::Bell202 << 8.0;
    }
    void showsNoMessageWithAFlippedBit() {
        QFETCH(FskModem, modem);
        QFETCH(double, snr);

        constexpr int Bursts = 30;
        const MakeBurst make = [&](std::mt19937& random) {
            const QString number = randomNumber(random);
            Bytes sent = withChecksum(callMessage(number));
            // One of the three low bits of a digit of the number, which follows type, length,
            // the date parameter's ten bytes and the number's type and length.
            const size_t digit = 14 + random() % 11;
            sent[digit] = uint8_t(sent[digit] ^ (1u << random() % 3));
            return Burst{
                fskBurst(modem,
                         {seizure(), marks(MarkBits), characters(sent), marks(ClosingMarkBits)},
                         SampleRate),
                {}};
        };
        QStringList sent;
        const Timeline timeline = lineOf(make, Bursts, snr, SampleRate, sent);
        for (const auto& call : decode(timeline.interleaved(), 1, true).calls)
            QVERIFY(!call.id.intact);
    }

    // White noise over 0 to 4 kHz against the burst's RMS; the sender's rate and tones off by up
    // to the standards' tolerances.
    void decodesThroughNoise_data() {
        QTest::addColumn<FskModem>("modem");
        QTest::addColumn<double>("snr");
        QTest::addColumn<double>("bitRateOffset");
        QTest::addColumn<double>("toneOffsetHz");
        // Of 20: the aim is 80 % of ETSI and 95 % of Bell messages at 6 dB; twenty bursts tell
        // that within a burst or two.
        QTest::addColumn<int>("atLeast");

        QTest::newRow("ETSI 6 dB") << FskModem::V23 << 6.0 << 0.0 << 0.0 << 16;
        QTest::newRow("ETSI 6 dB, 1 % fast") << FskModem::V23 << 6.0 << 0.01 << 0.0 << 16;
        QTest::newRow("ETSI 6 dB, 1 % slow") << FskModem::V23 << 6.0 << -0.01 << 0.0 << 16;
        QTest::newRow("ETSI 6 dB, tones 20 Hz low") << FskModem::V23 << 6.0 << 0.0 << -20.0 << 16;
        QTest::newRow("ETSI 8 dB, 3 % fast") << FskModem::V23 << 8.0 << 0.03 << 0.0 << 19;
        QTest::newRow("Bell 6 dB") << FskModem::Bell202 << 6.0 << 0.0 << 0.0 << 18;
        QTest::newRow("Bell 6 dB, 1 % fast") << FskModem::Bell202 << 6.0 << 0.01 << 0.0 << 18;
        QTest::newRow("Bell 6 dB, 1 % slow") << FskModem::Bell202 << 6.0 << -0.01 << 0.0 << 18;
        QTest::newRow("Bell 6 dB, tones 30 Hz high")
            << FskModem::Bell202 << 6.0 << 0.0 << 30.0 << 18;
        QTest::newRow("Bell 8 dB, 3 % slow") << FskModem::Bell202 << 8.0 << -0.03 << 0.0 << 19;
    }
    void decodesThroughNoise() {
        QFETCH(FskModem, modem);
        QFETCH(double, snr);
        QFETCH(double, bitRateOffset);
        QFETCH(double, toneOffsetHz);
        QFETCH(int, atLeast);

        constexpr int Bursts = 20;
        const MakeBurst make = [&](std::mt19937& random) {
            const QString number = randomNumber(random);
            return Burst{
                fskBurst(modem,
                         standardBurst(callMessage(number), {.bitRateOffset = bitRateOffset,
                                                             .toneOffsetHz = toneOffsetHz}),
                         SampleRate),
                number};
        };
        QStringList sent;
        const Timeline timeline = lineOf(make, Bursts, snr, SampleRate, sent);
        const Score got = score(decode(timeline.interleaved(), 1), sent);
        QCOMPARE(got.wrong, 0);
        QVERIFY2(got.right >= atLeast, qPrintable(QString::number(got.right)));
    }
};

QTEST_GUILESS_MAIN(LineAudioFskTest)
#include "tst_lineaudio_fsk.moc"
