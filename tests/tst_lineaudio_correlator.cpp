/*
 * Feeds made-up lines to FskCorrelator block by block and, after each block, reads its ring back
 * at the same absolute positions. One test holds the ring against a slow double-precision sum done
 * afresh for each sample, another holds correlateBoth against correlators run alone, and a third
 * counts how often pure noise passes as clear. Positions must run on without gaps from block to
 * block, because the mixing phase and the ring slot both follow from them.
 */
#include "device/lineaudio/FskCorrelator.h"

#include <QTest>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

using namespace lineaudio;

// The FSK receivers' front end against the sums written out directly: each tone mixed down and
// summed over the window that ends at every sample, whatever the blocks the line comes in and
// across the sums' periodic rebuilding; and clear FSK told from noise.
class LineAudioCorrelatorTest : public QObject {
    Q_OBJECT

private:
    // The correlators and directSum must use the same window, or their sums cover different
    // samples.
    static constexpr int Window = 7;

    // A mark tone, then the space tone, under noise 20 dB down.
    static std::vector<float> lineOf(const FskModem& modem, int samples) {
        // The fixed seed gives the same noise on each call, so a failure repeats and two lines
        // differ only by their tones.
        std::mt19937 random(5);
        std::normal_distribution<float> noise(0, 1000);
        std::vector<float> line(size_t(samples), 0.0f);
        for (int n = 0; n < samples; ++n) {
            const int tone = n < samples / 2 ? modem.markHz : modem.spaceHz;
            line[size_t(n)] =
                float(10000 * std::sin(2 * std::numbers::pi * tone * n / SampleRate)) +
                noise(random);
        }
        return line;
    }

    // The mixing phase counts from sample 0 of the line, not from the window's start, so the
    // correlator has to be told the same position to match. Near the start the window is cut short
    // as if silence came before: end 3 sums samples 0 to 3, end 10 sums 4 to 10.
    static std::complex<double> directSum(const std::vector<float>& line, int end, int toneHz) {
        std::complex<double> sum;
        for (int n = std::max(0, end - Window + 1); n <= end; ++n)
            sum += double(line[size_t(n)]) *
                   std::polar(1.0, -2 * std::numbers::pi * toneHz * n / double(SampleRate));
        return sum;
    }

private slots:
    void sumsEachToneOverTheWindow_data() {
        QTest::addColumn<int>("block");
        QTest::newRow("sample by sample") << 1;
        QTest::newRow("blocks of 7") << 7;
        QTest::newRow("largest blocks") << FskCorrelator::MaxBlock;
        QTest::newRow("blocks of 100") << 100;
    }
    void sumsEachToneOverTheWindow() {
        QFETCH(int, block);
        const FskModem modem = fskModemFor(ClipStandard::EtsiFsk);
        // Beyond two rebuilds of the sums, every 4096 samples.
        const std::vector<float> line = lineOf(modem, 10000);
        FskCorrelator correlator(modem, Window);
        int clearAtEnd = 0;
        for (int at = 0; at < int(line.size()); at += block) {
            // The last block may be short: blocks of 7 leave 4 samples at 9996.
            const int count = std::min(block, int(line.size()) - at);
            correlator.correlate(line.data() + at, count, at);
            for (int i = 0; i < count; ++i) {
                const std::complex<double> space = directSum(line, at + i, modem.spaceHz);
                const std::complex<double> mark = directSum(line, at + i, modem.markHz);
                // Some 35000 at full tone; float sums drift by far less than this.
                const double tolerance = 2.0;
                const size_t slot = CorrelationRing::slot(at + i);
                const Correlation& c = correlator.ring().correlations[slot];
                QVERIFY(std::abs(c.space.real() - space.real()) < tolerance);
                QVERIFY(std::abs(c.space.imag() - space.imag()) < tolerance);
                QVERIFY(std::abs(c.mark.real() - mark.real()) < tolerance);
                QVERIFY(std::abs(c.mark.imag() - mark.imag()) < tolerance);
                // A sum z that is off by e moves its squared size by up to 2|z||e| + |e|². With e
                // of 2 for both tones that gives 4 * (|space| + |mark| + 2), so about 140000 at a
                // full tone of 35000, where the energy itself is some 1.2 thousand million.
                const double energyTolerance =
                    2 * tolerance * (std::abs(space) + std::abs(mark) + 2);
                QVERIFY(std::abs(c.difference - (std::norm(mark) - std::norm(space))) <
                        energyTolerance);
                QVERIFY(std::abs(c.energy - (std::norm(mark) + std::norm(space))) <
                        energyTolerance);
                QCOMPARE(correlator.ring().differences[slot], c.difference);
                // The last 100 samples lie deep in the space tone, which began at 5000, so each
                // must be clear. The index given to clear counts within the latest block, unlike
                // the ring's slots, so it has to be asked before the next block.
                if (at + i >= int(line.size()) - 100)
                    clearAtEnd += correlator.clear(i) ? 1 : 0;
            }
        }
        QCOMPARE(clearAtEnd, 100);
    }

    // Two correlators taken together come out as each does alone, to the last bit, whether
    // they sum the line's power alike (and share it) or not.
    void correlatesTwoAsEachAlone_data() {
        QTest::addColumn<int>("secondWindow");
        QTest::addColumn<bool>("anotherPast");
        QTest::newRow("alike") << Window << false;
        QTest::newRow("another past") << Window << true;
        QTest::newRow("another window") << Window + 2 << false;
    }
    void correlatesTwoAsEachAlone() {
        QFETCH(int, secondWindow);
        QFETCH(bool, anotherPast);
        const FskModem etsi = fskModemFor(ClipStandard::EtsiFsk);
        const FskModem bell = fskModemFor(ClipStandard::BellFsk);
        const std::vector<float> line = lineOf(etsi, 10000);
        const int pastSamples = 200;
        // The other past has Bell tones in place of ETSI ones, so the two correlators reach the
        // first shared block with different power in their windows.
        const std::vector<float> past =
            anotherPast ? lineOf(bell, pastSamples)
                        : std::vector<float>(line.begin(), line.begin() + pastSamples);
        FskCorrelator first(etsi, Window);
        FskCorrelator second(bell, secondWindow);
        FskCorrelator firstAlone(etsi, Window);
        FskCorrelator secondAlone(bell, secondWindow);
        // Each correlator of the pair gets the same past as its twin that runs alone, so a later
        // difference can only come from correlateBoth.
        first.correlate(line.data(), pastSamples, 0);
        firstAlone.correlate(line.data(), pastSamples, 0);
        second.correlate(past.data(), pastSamples, 0);
        secondAlone.correlate(past.data(), pastSamples, 0);
        // Compares bits, not values: memcmp tells -0.0 from 0.0, which == would let pass.
        auto sameAs = [](const FskCorrelator& both, const FskCorrelator& alone, int count,
                         int64_t position) {
            if (both.lastClear() != alone.lastClear())
                return false;
            for (int i = 0; i < count; ++i) {
                const size_t slot = CorrelationRing::slot(position + i);
                if (std::memcmp(&both.ring().correlations[slot], &alone.ring().correlations[slot],
                                sizeof(Correlation)) != 0 ||
                    std::memcmp(&both.ring().differences[slot], &alone.ring().differences[slot],
                                sizeof(float)) != 0 ||
                    both.clear(i) != alone.clear(i))
                    return false;
            }
            return true;
        };
        // Beyond two rebuilds of the sums, every 4096 samples.
        for (int at = pastSamples; at < int(line.size()); at += FskCorrelator::MaxBlock) {
            const int count = std::min(FskCorrelator::MaxBlock, int(line.size()) - at);
            FskCorrelator::correlateBoth(first, second, line.data() + at, count, at);
            firstAlone.correlate(line.data() + at, count, at);
            secondAlone.correlate(line.data() + at, count, at);
            QVERIFY2(sameAs(first, firstAlone, count, at), qPrintable(QString::number(at)));
            QVERIFY2(sameAs(second, secondAlone, count, at), qPrintable(QString::number(at)));
        }
    }

    // The bound is a quarter of 8000 samples, so 2000 clear ones fail, while the expected tenth is
    // about 800.
    void noiseIsNoClearFsk() {
        std::mt19937 random(9);
        std::normal_distribution<float> noise(0, 1000);
        std::vector<float> line(8000);
        for (float& sample : line)
            sample = noise(random);
        FskCorrelator correlator(fskModemFor(ClipStandard::BellFsk), Window);
        int clear = 0;
        for (int at = 0; at < int(line.size()); at += FskCorrelator::MaxBlock) {
            const int count = std::min(FskCorrelator::MaxBlock, int(line.size()) - at);
            correlator.correlate(line.data() + at, count, at);
            for (int i = 0; i < count; ++i)
                clear += correlator.clear(i) ? 1 : 0;
        }
        // White noise seems clear for moments, a tenth of the time or so; never for most of it.
        QVERIFY2(clear < int(line.size()) / 4, qPrintable(QString::number(clear)));
    }
};

// Runs the private slots without a GUI. The moc output has to be included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(LineAudioCorrelatorTest)
#include "tst_lineaudio_correlator.moc"
