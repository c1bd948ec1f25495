#include "device/lineaudio/ClipTransmitter.h"
#include "device/lineaudio/LevelMeter.h"
#include "device/lineaudio/RecordingComposer.h"
#include "fixtures/LineAudioFixtures.h"

#include <QTest>

#include <cmath>
#include <numbers>

using namespace lineaudio;

// Signal levels on the device's scale, five times a second.
class LineAudioLevelsTest : public QObject {
    Q_OBJECT

private slots:
    void scale_data() {
        QTest::addColumn<double>("dbfs");
        QTest::addColumn<int>("step");
        QTest::newRow("silence") << -std::numeric_limits<double>::infinity() << 0;
        QTest::newRow("-80 dBFS") << -80.0 << 0;
        QTest::newRow("-60 dBFS") << -60.0 << 0;
        QTest::newRow("-58.5 dBFS") << -58.5 << 0;
        QTest::newRow("-58 dBFS") << -58.0 << 1;
        QTest::newRow("-35 dBFS") << -35.0 << 12;
        QTest::newRow("-1 dBFS") << -1.0 << 29;
        QTest::newRow("full scale") << 0.0 << 30;
        QTest::newRow("above full scale") << 3.0 << 30;
    }
    void scale() {
        QFETCH(double, dbfs);
        QFETCH(int, step);
        QCOMPARE(LevelMeter::scaleStep(dbfs), step);
    }

    void sineLevels_data() {
        QTest::addColumn<double>("amplitude");
        QTest::addColumn<int>("step");
        QTest::newRow("full-scale sine") << 32767.0 << 30;
        QTest::newRow("sine at -35 dBFS") << 32767 * std::pow(10, -35 / 20.0) << 12;
        QTest::newRow("sine at -61 dBFS") << 32767 * std::pow(10, -61 / 20.0) << 0;
    }
    void sineLevels() {
        QFETCH(double, amplitude);
        QFETCH(int, step);
        std::vector<int16_t> sine(LevelMeter::WindowSamples);
        for (size_t n = 0; n < sine.size(); ++n)
            sine[n] = int16_t(
                std::lround(amplitude * std::sin(2 * std::numbers::pi * 1000 * n / SampleRate)));
        LevelMeter meter;
        meter.add(sine.data(), int(sine.size()));
        QCOMPARE(meter.takeLevel(), step);
    }

    // Each line on its own meter, one report every 200 ms of audio.
    void reportsEveryLineFiveTimesASecond() {
        RecordingComposer recording(3, 1.0);
        recording.place(1, 0, transmit::ringBurst(1.0, -9));
        recording.addNoise(2, -35);
        const auto decoded = lineaudiofixtures::decode(recording.interleaved(), 3, false, 123);
        QCOMPARE(decoded.levels.size(), size_t(5));
        for (const auto& levels : decoded.levels)
            QCOMPARE(levels, (std::vector<int>{25, 12, 0}));
    }
};

QTEST_GUILESS_MAIN(LineAudioLevelsTest)
#include "tst_lineaudio_levels.moc"
