/*
 * Feeds made-up transition times to a BitRateEstimator and checks when it reports a bit rate and
 * how close that is. Times are in samples at 8000 Hz, so a nominal bit at 1200 bit/s lasts about
 * 6.67 of them. A long seizure must give exactly one report, while random transitions or two short
 * runs must give none. The estimator keeps state from one transition to the next, so each test
 * builds its own.
 */
#include "device/lineaudio/BitRateEstimator.h"

#include <QTest>

#include <random>

using namespace lineaudio;

// The bit rate measured on the channel seizure's transitions.
class LineAudioTimingTest : public QObject {
    Q_OBJECT

private slots:
    void measuresTheSeizure_data() {
        QTest::addColumn<double>("rateError");
        QTest::addColumn<double>("jitter");  // of each transition, in bits
        QTest::addColumn<double>("chatter"); // share of transitions crossed twice
        QTest::addColumn<double>("missing"); // share of transitions noise hides
        QTest::newRow("exact") << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("3 % fast") << 0.03 << 0.0 << 0.0 << 0.0;
        QTest::newRow("3 % slow, jittery") << -0.03 << 0.1 << 0.0 << 0.0;
        QTest::newRow("crossing twice") << 0.02 << 0.05 << 0.5 << 0.0;
        QTest::newRow("transitions missing") << -0.02 << 0.05 << 0.0 << 0.2;
    }
    void measuresTheSeizure() {
        QFETCH(double, rateError);
        QFETCH(double, jitter);
        QFETCH(double, chatter);
        QFETCH(double, missing);
        const double nominal = 8000.0 / 1200;
        // A faster rate shortens the bit: 3 % fast gives 6.667 / 1.03, about 6.47 samples.
        const double bitLength = nominal / (1 + rateError);
        BitRateEstimator estimator(nominal);
        std::mt19937 random(5);
        std::normal_distribution<double> wobble(0, jitter * nominal);
        std::uniform_real_distribution<double> chance(0, 1);
        std::optional<float> measured;
        int reports = 0;
        for (int bit = 0; bit < 300; ++bit) {
            if (chance(random) < missing)
                continue;
            const double time = 1000 + bit * bitLength + wobble(random);
            auto rate = estimator.transition(time, true);
            // A second crossing 0.3 samples later stands for chatter. It is not fed in if the
            // first crossing already gave the rate, so that report is kept.
            if (chance(random) < chatter)
                rate = rate ? rate : estimator.transition(time + 0.3, true);
            if (rate) {
                measured = rate;
                ++reports;
            }
        }
        QVERIFY(measured);
        QCOMPARE(reports, 1);
        // The estimator reports bits per sample, so multiplying by the nominal bit length gives
        // the ratio to the nominal rate.
        const double error = *measured * nominal - 1;
        QVERIFY2(std::abs(error - rateError) < 0.002, qPrintable(QString::number(error)));
    }

    void noiseTellsNoRate() {
        BitRateEstimator estimator(8000.0 / 1200);
        std::mt19937 random(9);
        std::exponential_distribution<double> gap(1.0 / 3);
        double time = 0;
        for (int i = 0; i < 100000; ++i)
            QVERIFY(!estimator.transition(time += gap(random), true));
    }

    void anUnclearLineEndsTheBurst() {
        const double nominal = 8000.0 / 1200;
        BitRateEstimator estimator(nominal);
        for (int bit = 0; bit < 40; ++bit)
            QVERIFY(!estimator.transition(bit * nominal, true));
        // Long unclear: what follows is a new burst, which needs its own 64 transitions.
        QVERIFY(!estimator.transition(100 * nominal, false));
        // Either run of 40 falls short of 64, but together they make 80, so a count carried across
        // the unclear transition would give a rate here.
        for (int bit = 0; bit < 40; ++bit)
            QVERIFY(!estimator.transition((200 + bit) * nominal, true));
    }
};

QTEST_GUILESS_MAIN(LineAudioTimingTest)
#include "tst_lineaudio_timing.moc"
