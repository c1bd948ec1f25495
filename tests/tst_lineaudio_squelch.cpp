// The squelch that keeps the receivers asleep on a quiet line: the exact sums it weighs a block
// by, what it takes for quiet, and that the weakest messages the receivers take still decode after
// long silence, wherever they start.
#include "device/lineaudio/ClipStandard.h"
#include "device/lineaudio/SampleSums.h"
#include "device/lineaudio/Squelch.h"
#include "fixtures/LineAudioFixtures.h"
#include "linesim/DtmfTransmitter.h"
#include "linesim/FskTransmitter.h"
#include "linesim/Impairments.h"
#include "linesim/Timeline.h"

#include <QTest>

#include <cmath>
#include <random>

using namespace lineaudio;
using lineaudiofixtures::decode;

// Lets QTest::addColumn and QFETCH carry a Signal from a data slot to its test.
Q_DECLARE_METATYPE(linesim::Signal)

namespace {

// The weakest FSK the receivers take.
constexpr double WeakFskDbm0 = -45;
// Quiet line noise, as an idle line carries it.
constexpr double IdleNoiseDbfs = -70;

// Only the number differs between the messages, so the number alone tells which burst a decoded
// call came from.
linesim::Bytes callSetup(const std::string& number) {
    linesim::CallSetup call;
    call.dateTime = "03141530";
    call.callingNumber = number;
    call.name = "AHMET YILMAZ";
    return linesim::withChecksum(linesim::callSetupMessage(call));
}

// Both branches take the same options, so a burst is as weak with a channel seizure as without.
// The seizureless one opens with ShortMarkBits marks, which leaves a waking receiver the least
// signal to lose before the message.
linesim::Signal weakFsk(linesim::FskModem modem, bool seizure, const std::string& number) {
    const linesim::SegmentOptions weak{.levelDbm0 = WeakFskDbm0};
    const linesim::Bytes message = callSetup(number);
    return linesim::fskBurst(modem,
                             seizure
                                 ? linesim::standardBurst(message, weak)
                                 : linesim::seizurelessBurst(message, linesim::ShortMarkBits, weak),
                             SampleRate);
}

// The keys A and C frame the number on the line. The tests expect the bare number back, so
// decoding has to drop them.
linesim::Signal weakDtmf(const std::string& number) {
    return linesim::dtmfBurst(linesim::dtmfDigits("A" + number + "C"), {.lowLevelDbm0 = -45},
                              SampleRate);
}

// Converts the level to a fraction of full scale: 10^(-70/20) is about 0.00032, or some 10 steps
// of a 16-bit sample. The fixed seed gives the same noise on each run.
void addIdleNoise(linesim::Signal& line) {
    std::mt19937 random(7);
    linesim::addNoise(line, std::pow(10, IdleNoiseDbfs / 20), SampleRate, random);
}

// Keeps order and repeats, so comparing the result with a list also catches a call decoded twice
// or out of turn.
std::vector<QString> numbersOf(const lineaudiofixtures::Decoded& decoded) {
    std::vector<QString> numbers;
    for (const lineaudiofixtures::DecodedCall& call : decoded.calls)
        numbers.push_back(call.id.number);
    return numbers;
}

// A block of the squelch's length: a sine at a level (none below -200 dBm0), on a DC offset.
std::vector<int16_t> block(double dbm0, double hz, double dcOffset, double secondDbm0 = -300,
                           double secondHz = 0) {
    // The signal starts out filled with the offset and the sines add to it. The default second
    // tone at -300 dBm0 is far too small to change a rounded sample, so leaving it out needs no
    // branch.
    linesim::Signal signal(squelch::BlockSamples, dcOffset);
    linesim::addSine(signal, hz, linesim::sineAmplitude(dbm0), SampleRate, 0, signal.size());
    linesim::addSine(signal, secondHz, linesim::sineAmplitude(secondDbm0), SampleRate, 0,
                     signal.size());
    // Nothing is clamped here: offset and sine peaks together must stay within full scale. An
    // offset of 0.25 alone gives 0.25 * 32767 = 8191.75, so 8192 in each sample.
    std::vector<int16_t> samples;
    for (const double s : signal)
        samples.push_back(int16_t(std::lround(s * 32767)));
    return samples;
}

} // namespace

// Qt Test runs a slot once for each row its _data twin adds, and matches QFETCH to a column by
// name and type. A renamed column or a changed type therefore breaks the fetch at run time, not
// the build.
class LineAudioSquelchTest : public QObject {
    Q_OBJECT

private slots:
    // Extremes that overflow 32-bit sums, at lengths off the vector's width and beyond the runs
    // it sums plainly in 32 bits.
    void sumsAreExact_data() {
        QTest::addColumn<std::vector<int16_t>>("samples");
        QTest::newRow("one sample") << std::vector<int16_t>{-32768};
        // One square of -32768 is 2^30 and still fits in 32 bits; 17 of them make 18 253 611 008
        // and do not. The plain sum overflows only in the long rows: 100 000 * -32768 is -3 276
        // 800 000.
        QTest::newRow("17 of the lowest value") << std::vector<int16_t>(17, -32768);
        QTest::newRow("100 000 of the lowest value") << std::vector<int16_t>(100000, -32768);
        QTest::newRow("70 001 of the highest value") << std::vector<int16_t>(70001, 32767);
        std::vector<int16_t> extremes;
        // Eleven high and 22 low values, so the sum partly cancels to -360 459 while the squares
        // only grow.
        for (int i = 0; i < 33; ++i)
            extremes.push_back(i % 3 == 0 ? int16_t(32767) : int16_t(-32768));
        QTest::newRow("the two extremes, mixed") << extremes;
        std::mt19937 random(11);
        std::uniform_int_distribution<int> anySample(-32768, 32767);
        std::vector<int16_t> noise(40000);
        for (int16_t& sample : noise)
            sample = int16_t(anySample(random));
        QTest::newRow("random samples") << noise;
    }
    void sumsAreExact() {
        QFETCH(std::vector<int16_t>, samples);
        // The reference adds one sample at a time in 64 bits, so it cannot overflow at these
        // lengths, and the comparison allows no tolerance.
        int64_t sum = 0;
        int64_t sumOfSquares = 0;
        for (const int16_t sample : samples) {
            sum += sample;
            sumOfSquares += int64_t(sample) * sample;
        }
        const SampleSums sums = sumsOf(samples.data(), int(samples.size()));
        QCOMPARE(sums.sum, sum);
        QCOMPARE(sums.sumOfSquares, sumOfSquares);
    }

    void tellsQuietBlocks_data() {
        QTest::addColumn<std::vector<int16_t>>("samples");
        QTest::addColumn<bool>("quiet");
        QTest::newRow("silence") << std::vector<int16_t>(squelch::BlockSamples) << true;
        // Each sample is 8192, which is loud by raw power, yet the block must count as quiet: only
        // what moves around the mean may wake the receivers.
        QTest::newRow("a DC offset of a quarter of full scale") << block(-300, 0, 0.25) << true;
        // This row and the next bracket the threshold, which may lie anywhere between -65 and -55
        // dBm0 as far as they can tell.
        QTest::newRow("a 1300 Hz tone at -65 dBm0") << block(-65, 1300, 0) << true;
        QTest::newRow("a 1300 Hz tone at -55 dBm0") << block(-55, 1300, 0) << false;
        QTest::newRow("FSK's weakest on a DC offset") << block(WeakFskDbm0, 2100, 0.25) << false;
        // Two equal tones add in power, so the block as a whole stands near -49 dBm0.
        QTest::newRow("the weakest DTMF key the detector takes")
            << block(-52, 697, 0, -52, 1209) << false;
    }
    void tellsQuietBlocks() {
        QFETCH(std::vector<int16_t>, samples);
        QFETCH(bool, quiet);
        QCOMPARE(squelch::isQuiet(samples.data(), int(samples.size())), quiet);
    }

    void decodesTheWeakestAfterLongSilence_data() {
        QTest::addColumn<linesim::Signal>("burst");
        QTest::addColumn<double>("atSeconds");
        QTest::addColumn<bool>("noise");
        QTest::addColumn<double>("dcOffset");
        QTest::addColumn<QString>("number");
        const auto etsi = weakFsk(linesim::FskModem::V23, true, "05321234567");
        QTest::newRow("ETSI") << etsi << 20.0 << false << 0.0 << "05321234567";
        QTest::newRow("ETSI in idle line noise") << etsi << 20.0 << true << 0.0 << "05321234567";
        // Shifts the start by 37 samples, so the burst does not have to line up with the blocks
        // the squelch weighs.
        QTest::newRow("ETSI starting inside a squelch block")
            << etsi << 20.0 + 37.0 / SampleRate << false << 0.0 << "05321234567";
        QTest::newRow("Bell") << weakFsk(linesim::FskModem::Bell202, true, "2125550147") << 20.0
                              << true << 0.0 << "2125550147";
        QTest::newRow("ETSI without seizure, 55 marks")
            << weakFsk(linesim::FskModem::V23, false, "05329876543") << 20.0 + 5.0 / SampleRate
            << false << 0.0 << "05329876543";
        QTest::newRow("Bell without seizure, 55 marks")
            << weakFsk(linesim::FskModem::Bell202, false, "2125550148") << 20.0 << true << 0.0
            << "2125550148";
        QTest::newRow("DTMF at -45 dBm0 a tone")
            << weakDtmf("05321234567") << 20.0 << false << 0.0 << "05321234567";
        QTest::newRow("DTMF at -45 dBm0 a tone in idle line noise")
            << weakDtmf("05321234567") << 20.0 + 61.0 / SampleRate << true << 0.0 << "05321234567";
        QTest::newRow("ETSI without seizure on a DC offset of a quarter of full scale")
            << weakFsk(linesim::FskModem::V23, false, "05329876543") << 20.0 << false << 0.25
            << "05329876543";
        QTest::newRow("DTMF on a DC offset of a quarter of full scale")
            << weakDtmf("05321234567") << 20.0 << true << 0.25 << "05321234567";
    }

    void decodesTheWeakestAfterLongSilence() {
        QFETCH(linesim::Signal, burst);
        QFETCH(double, atSeconds);
        QFETCH(bool, noise);
        QFETCH(double, dcOffset);
        QFETCH(QString, number);
        // The line runs one second past the end of the burst.
        linesim::Timeline line(1, atSeconds + double(burst.size()) / SampleRate + 1, SampleRate);
        line.place(1, atSeconds, burst);
        // Noise and offset go on the whole line once the burst is placed, so the long silence
        // carries them too and not just the burst.
        if (noise)
            addIdleNoise(line.line(1));
        linesim::addDc(line.line(1), dcOffset);
        QCOMPARE(numbersOf(decode(line.interleaved(), 1)), std::vector<QString>{number});
    }

    // A burst that comes just as the receivers fall asleep after the one before, or soon after.
    void decodesBurstsAroundFallingAsleep_data() {
        QTest::addColumn<double>("gapSeconds");
        QTest::newRow("0.3 s: still awake") << 0.3;
        QTest::newRow("0.55 s: just asleep") << 0.55;
        QTest::newRow("0.58 s: asleep for less than the look-back") << 0.58;
        QTest::newRow("2 s") << 2.0;
    }
    void decodesBurstsAroundFallingAsleep() {
        QFETCH(double, gapSeconds);
        // Alternating FSK and DTMF makes each kind of receiver wake soon after the other kind was
        // busy.
        const auto first = weakFsk(linesim::FskModem::V23, false, "05321111111");
        const auto second = weakDtmf("05322222222");
        const auto third = weakFsk(linesim::FskModem::V23, false, "05323333333");
        // Each start is worked out from the end of the burst before, so the same gap separates
        // both pairs. The line ends one second after the third burst.
        const double firstEnd = 5 + double(first.size()) / SampleRate;
        const double secondEnd = firstEnd + gapSeconds + double(second.size()) / SampleRate;
        linesim::Timeline line(1, secondEnd + gapSeconds + double(third.size()) / SampleRate + 1,
                               SampleRate);
        line.place(1, 5, first);
        line.place(1, firstEnd + gapSeconds, second);
        line.place(1, secondEnd + gapSeconds, third);
        const std::vector<QString> expected{"05321111111", "05322222222", "05323333333"};
        QCOMPARE(numbersOf(decode(line.interleaved(), 1)), expected);
    }
};

// Runs the tests on a QCoreApplication, without a GUI. The .moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(LineAudioSquelchTest)
#include "tst_lineaudio_squelch.moc"
