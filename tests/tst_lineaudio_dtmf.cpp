// DTMF caller identification: the fields of a digit string, and the digits heard on lines that
// the simulator's transmitter, written from the standards, sends them over. A call is the number
// that was sent, or nothing: never another number.
#include "device/lineaudio/ClipParser.h"
#include "device/lineaudio/DtmfToneDetector.h"
#include "fixtures/LineAudioFixtures.h"
#include "linesim/DtmfTransmitter.h"
#include "linesim/Impairments.h"
#include "linesim/LineEvents.h"
#include "linesim/Timeline.h"

#include <QTest>

#include <limits>
#include <random>

using namespace lineaudio;
using namespace lineaudiofixtures;

Q_DECLARE_METATYPE(lineaudio::Absence)
Q_DECLARE_METATYPE(linesim::DtmfOptions)
Q_DECLARE_METATYPE(std::vector<linesim::DtmfDigit>)

namespace {

// No noise added.
constexpr double Clean = std::numeric_limits<double>::infinity();
constexpr std::string_view Digits = "A05321234567C";

std::vector<linesim::DtmfDigit> keys(std::string_view digits = Digits, double toneMs = 70,
                                     double pauseMs = 70) {
    return linesim::dtmfDigits(digits, toneMs, pauseMs);
}

linesim::DtmfOptions deviated(double low, double high) {
    return {.lowDeviation = low, .highDeviation = high};
}

// Silence for a while in the middle of one key's tone: the line dropped out.
void dropOut(linesim::Signal& burst, const std::vector<linesim::DtmfDigit>& digits, size_t key,
             double ms) {
    size_t start = 0;
    for (size_t i = 0; i < key; ++i)
        start += linesim::samplesIn((digits[i].toneMs + digits[i].pauseMs) / 1000, SampleRate);
    const size_t tone = linesim::samplesIn(digits[key].toneMs / 1000, SampleRate);
    const size_t length = linesim::samplesIn(ms / 1000, SampleRate);
    std::fill_n(burst.begin() + ptrdiff_t(start + (tone - length) / 2), length, 0.0);
}

std::vector<QString> numbersOf(const Decoded& decoded) {
    std::vector<QString> numbers;
    for (const DecodedCall& call : decoded.calls)
        numbers.push_back(call.id.number);
    return numbers;
}

} // namespace

class LineAudioDtmfTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheFields_data() {
        QTest::addColumn<QByteArray>("digits");
        QTest::addColumn<QString>("number");
        QTest::addColumn<Absence>("absence");
        QTest::addColumn<QString>("redirecting");
        QTest::addColumn<bool>("intact");
        QTest::newRow("A..C") << QByteArray("A0532C") << "0532" << Absence::None << "" << true;
        QTest::newRow("A..#") << QByteArray("A0532#") << "0532" << Absence::None << "" << true;
        QTest::newRow("D..C alone is the number")
            << QByteArray("D0532C") << "0532" << Absence::None << "" << true;
        QTest::newRow("A..D..C: number and redirecting number")
            << QByteArray("A0532D0212C") << "0532" << Absence::None << "0212" << true;
        QTest::newRow("D1# withheld") << QByteArray("D1#") << "" << Absence::Private << "" << true;
        QTest::newRow("D2# unavailable")
            << QByteArray("D2#") << "" << Absence::Unavailable << "" << true;
        QTest::newRow("D3# unavailable")
            << QByteArray("D3#") << "" << Absence::Unavailable << "" << true;
        QTest::newRow("D4# no such reason")
            << QByteArray("D4#") << "" << Absence::Unavailable << "" << false;
        QTest::newRow("B00C unavailable")
            << QByteArray("B00C") << "" << Absence::Unavailable << "" << true;
        QTest::newRow("B10C withheld")
            << QByteArray("B10C") << "" << Absence::Private << "" << true;
    }
    void readsTheFields() {
        QFETCH(QByteArray, digits);
        QFETCH(QString, number);
        QFETCH(Absence, absence);
        QFETCH(QString, redirecting);
        QFETCH(bool, intact);
        ReceivedMessage message;
        message.standard = ClipStandard::Dtmf;
        message.bytes = digits;
        message.intact = true;
        const std::optional<CallerId> id = parseCallerId(message);
        QVERIFY(id);
        QCOMPARE(id->standard, ClipStandard::Dtmf);
        QCOMPARE(id->number, number);
        QCOMPARE(id->numberAbsence, absence);
        QCOMPARE(id->redirectingNumber, redirecting);
        QCOMPARE(id->intact, intact);
    }

    // Each of the sixteen keys alone, as the detector hears it.
    void hearsEveryKeyOrNone_data() {
        QTest::addColumn<linesim::DtmfOptions>("options");
        QTest::addColumn<bool>("heard");
        QTest::newRow("nominal") << linesim::DtmfOptions{} << true;
        QTest::newRow("1.5 % high") << deviated(0.015, 0.015) << true;
        QTest::newRow("1.5 % low") << deviated(-0.015, -0.015) << true;
        QTest::newRow("groups 1.5 % apart each way") << deviated(-0.015, 0.015) << true;
        QTest::newRow("high group 8 dB stronger") << linesim::DtmfOptions{.twistDb = 8} << true;
        QTest::newRow("high group 8 dB weaker") << linesim::DtmfOptions{.twistDb = -8} << true;
        QTest::newRow("-45 dBm0 a tone") << linesim::DtmfOptions{.lowLevelDbm0 = -45} << true;
        QTest::newRow("3.5 % high") << deviated(0.035, 0.035) << false;
        QTest::newRow("3.5 % low") << deviated(-0.035, -0.035) << false;
        QTest::newRow("low group 3.5 % high") << deviated(0.035, 0) << false;
        QTest::newRow("low group 3.5 % low") << deviated(-0.035, 0) << false;
        QTest::newRow("high group 3.5 % high") << deviated(0, 0.035) << false;
        QTest::newRow("high group 3.5 % low") << deviated(0, -0.035) << false;
        QTest::newRow("-60 dBm0 a tone") << linesim::DtmfOptions{.lowLevelDbm0 = -60} << false;
    }
    void hearsEveryKeyOrNone() {
        QFETCH(linesim::DtmfOptions, options);
        QFETCH(bool, heard);
        for (const char key : std::string_view("0123456789*#ABCD")) {
            const linesim::Signal tone = linesim::dtmfBurst({{key, 70, 70}}, options, SampleRate);
            std::vector<float> samples(size_t(SampleRate / 10));
            for (const double s : tone)
                samples.push_back(float(s * 32767));
            std::vector<DtmfTone> tones;
            DtmfToneDetector detector([&](const DtmfTone& t) { tones.push_back(t); });
            detector.process(samples.data(), int(samples.size()), 0);
            QCOMPARE(tones.size(), size_t(heard));
            if (heard) {
                QCOMPARE(tones[0].digit, key);
                // Its length to within two half windows.
                QVERIFY(std::abs(tones[0].duration() - 70 * SampleRate / 1000) <=
                        2 * DtmfToneDetector::HopSamples);
            }
        }
    }

    // bursts: how many times the burst is sent, each under its own noise.
    void decodesWhatWasSentOrNothing_data() {
        QTest::addColumn<std::vector<linesim::DtmfDigit>>("digits");
        QTest::addColumn<linesim::DtmfOptions>("options");
        QTest::addColumn<double>("snrDb");
        QTest::addColumn<int>("bursts");
        QTest::addColumn<double>("dropoutMs");
        QTest::addColumn<QString>("number");
        const linesim::DtmfOptions plain;
        const QString number = QStringLiteral("05321234567");
        const QString none;

        QTest::newRow("clean") << keys() << plain << Clean << 1 << 0.0 << number;
        QTest::newRow("D..C") << keys("D05321234567C") << plain << Clean << 1 << 0.0 << number;
        QTest::newRow("SNR 8 dB") << keys() << plain << 8.0 << 6 << 0.0 << number;
        QTest::newRow("SNR 6 dB") << keys() << plain << 6.0 << 6 << 0.0 << number;
        QTest::newRow("SNR 0 dB") << keys() << plain << 0.0 << 6 << 0.0 << number;
        QTest::newRow("SNR 6 dB, 50 ms keys")
            << keys(Digits, 50, 50) << plain << 6.0 << 6 << 0.0 << number;
        QTest::newRow("-45 dBm0 a tone")
            << keys() << linesim::DtmfOptions{.lowLevelDbm0 = -45, .twistDb = 0} << 20.0 << 3 << 0.0
            << number;
        QTest::newRow("40 ms keys, 40 ms pauses")
            << keys(Digits, 40, 40) << plain << Clean << 1 << 0.0 << number;

        // What a receiver must accept, and what it must not take for a key.
        QTest::newRow("frequencies 1.5 % high")
            << keys() << deviated(0.015, 0.015) << Clean << 1 << 0.0 << number;
        QTest::newRow("frequencies 1.5 % low, SNR 6 dB")
            << keys() << deviated(-0.015, -0.015) << 6.0 << 3 << 0.0 << number;
        QTest::newRow("low group 1.5 % high, high group 1.5 % low")
            << keys() << deviated(0.015, -0.015) << Clean << 1 << 0.0 << number;
        QTest::newRow("frequencies 3.5 % high")
            << keys() << deviated(0.035, 0.035) << Clean << 1 << 0.0 << none;
        QTest::newRow("low group 3.5 % low")
            << keys() << deviated(-0.035, 0) << Clean << 1 << 0.0 << none;
        QTest::newRow("high group 6 dB stronger")
            << keys() << linesim::DtmfOptions{.twistDb = 6} << 6.0 << 3 << 0.0 << number;
        QTest::newRow("high group 8 dB weaker")
            << keys() << linesim::DtmfOptions{.twistDb = -8} << Clean << 1 << 0.0 << number;
        QTest::newRow("high group 8 dB stronger")
            << keys() << linesim::DtmfOptions{.twistDb = 8} << Clean << 1 << 0.0 << number;
        QTest::newRow("20 ms tones") << keys(Digits, 20, 70) << plain << Clean << 1 << 0.0 << none;

        // Keys split, run together, lost or added: read from the pace, or not at all.
        QTest::newRow("15 ms dropout in a tone") << keys() << plain << Clean << 1 << 15.0 << number;
        QTest::newRow("30 ms dropout splits a tone")
            << keys() << plain << Clean << 1 << 30.0 << number;
        // The pause between two fives filled: one tone as long as two keys and a pause.
        std::vector<linesim::DtmfDigit> runTogether = keys("A05325567890C");
        runTogether[5].toneMs = 70 + 70 + 70;
        runTogether.erase(runTogether.begin() + 6);
        QTest::newRow("two fives run together")
            << runTogether << plain << 8.0 << 3 << 0.0 << QStringLiteral("05325567890");
        std::vector<linesim::DtmfDigit> missing = keys();
        missing[5] = {'1', 0, 140};
        QTest::newRow("a key missing") << missing << plain << Clean << 1 << 0.0 << none;
        std::vector<linesim::DtmfDigit> stray = keys();
        stray[5].pauseMs = 20;
        stray.insert(stray.begin() + 6, {'9', 30, 20});
        QTest::newRow("a stray tone in a pause") << stray << plain << Clean << 1 << 0.0 << none;
        std::vector<linesim::DtmfDigit> late = keys();
        late[5].pauseMs = 210;
        QTest::newRow("a pause as long as a key and two pauses")
            << late << plain << Clean << 1 << 0.0 << none;
        QTest::newRow("no start code")
            << keys("05321234567C") << plain << Clean << 1 << 0.0 << none;
        QTest::newRow("no terminator")
            << keys("A05321234567") << plain << Clean << 1 << 0.0 << none;
        QTest::newRow("longer than any number") << keys("A0532123456705321234567053212345670532C")
                                                << plain << Clean << 1 << 0.0 << none;
        QTest::newRow("a star inside")
            << keys("A0532*234567C") << plain << Clean << 1 << 0.0 << none;
    }
    void decodesWhatWasSentOrNothing() {
        QFETCH(std::vector<linesim::DtmfDigit>, digits);
        QFETCH(linesim::DtmfOptions, options);
        QFETCH(double, snrDb);
        QFETCH(int, bursts);
        QFETCH(double, dropoutMs);
        QFETCH(QString, number);

        const linesim::Signal burst = linesim::dtmfBurst(digits, options, SampleRate);
        linesim::Signal sent = burst;
        if (dropoutMs > 0)
            dropOut(sent, digits, 6, dropoutMs);
        const double spacing = double(burst.size()) / SampleRate + 1;
        linesim::Timeline line(1, bursts * spacing, SampleRate);
        for (int i = 0; i < bursts; ++i)
            line.place(1, 0.5 + i * spacing, sent);
        if (snrDb != Clean) {
            std::mt19937 random(7);
            linesim::addNoise(line.line(1), linesim::noiseRms(linesim::activeRms(burst), snrDb),
                              SampleRate, random);
        }
        const Decoded decoded = decode(line.interleaved(), 1);

        const std::vector<QString> expected(number.isEmpty() ? 0 : size_t(bursts), number);
        QCOMPARE(numbersOf(decoded), expected);
        for (const DecodedCall& call : decoded.calls)
            QCOMPARE(call.id.standard, ClipStandard::Dtmf);
    }

    // A recording that stops as the terminator's tone ends still holds the whole message.
    void decodesARecordingThatEndsWithTheTerminator() {
        std::vector<linesim::DtmfDigit> digits = keys();
        digits.back().pauseMs = 0;
        const linesim::Signal burst = linesim::dtmfBurst(digits, {}, SampleRate);
        linesim::Timeline line(1, double(burst.size()) / SampleRate, SampleRate);
        line.place(1, 0, burst);
        QCOMPARE(numbersOf(decode(line.interleaved(), 1)), std::vector<QString>{"05321234567"});
    }

    // Speech, ringing and line noise carry no keys; what they happen to sound like never becomes
    // a call.
    void hearsNoCallInSpeechRingingAndNoise() {
        std::mt19937 random(3);
        linesim::Timeline line(1, 60, SampleRate);
        line.place(1, 0, linesim::speechLike(60, SampleRate, random, -12));
        for (double at = 1; at < 60; at += 6)
            line.place(1, at, linesim::ringBurst(2, SampleRate));
        linesim::addNoise(line.line(1), linesim::noiseRms(linesim::rms(line.line(1)), 10),
                          SampleRate, random);
        QVERIFY(decode(line.interleaved(), 1).calls.empty());
    }
};

QTEST_GUILESS_MAIN(LineAudioDtmfTest)
#include "tst_lineaudio_dtmf.moc"
