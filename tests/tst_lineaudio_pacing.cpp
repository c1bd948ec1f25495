#include "device/lineaudio/RateLimit.h"
#include "device/lineaudio/SourcePacer.h"

#include <QTest>

#include <chrono>

using namespace lineaudio;
using namespace std::chrono_literals;
using Pace = AudioSource::Pace;
using Clock = SourcePacer::Clock;

Q_DECLARE_METATYPE(Pace)

namespace {

// One read: the frames decoded before it, the time it is asked for (ms after the start), and when
// the pacer lets it happen.
struct Step {
    std::int64_t position;
    int nowMs;
    int dueMs;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

// Holding sources to real time, and the level events to five a second, on times the test gives.
class LineAudioPacingTest : public QObject {
    Q_OBJECT

private slots:
    void pacesEachSource_data() {
        QTest::addColumn<Pace>("pace");
        QTest::addColumn<QList<Step>>("steps");
        // 8000 frames are a second of audio.
        QTest::newRow("recording: due when its audio arrives, at once when behind")
            << Pace::RealTime << QList<Step>{{0, 0, 0}, {8000, 10, 1000}, {16000, 3000, 3000}};
        QTest::newRow("as fast as possible: never held")
            << Pace::AsFastAsPossible << QList<Step>{{0, 0, 0}, {80000, 1, 1}, {800000, 2, 2}};
        // alsa:null: silence at once, however much is asked for.
        QTest::newRow("live, faster than real time: held two seconds ahead")
            << Pace::OwnClock
            << QList<Step>{{0, 0, 0}, {16000, 5, 5}, {24000, 6, 1000}, {80000, 1000, 8000}};
        QTest::newRow("live, a card that keeps time: never held")
            << Pace::OwnClock << QList<Step>{{160, 20, 20}, {8000, 1000, 1000}, {8160, 1020, 1020}};
        // A card that stalls for three seconds and then delivers what it holds banks no lead.
        QTest::newRow("live, behind after a stall: no lead to burst with")
            << Pace::OwnClock
            << QList<Step>{{8000, 1000, 1000}, {8160, 4000, 4000}, {32160, 4010, 5000}};
    }
    void pacesEachSource() {
        QFETCH(Pace, pace);
        QFETCH(QList<Step>, steps);
        const Clock::time_point start = Clock::now();
        SourcePacer pacer(pace, start);
        for (const Step& step : steps) {
            const Clock::time_point due = pacer.dueAt(step.position, start + 1ms * step.nowMs);
            const auto dueMs = std::chrono::duration_cast<std::chrono::milliseconds>(due - start);
            // A read already due happens at once.
            QCOMPARE(std::max<int>(int(dueMs.count()), step.nowMs), step.dueMs);
        }
    }

    // Levels come five a second of audio, as the control counts them (five in any 980 ms): on
    // time, a block early or late, all pass; decoded faster than that, no more than five pass.
    void fiveLevelsASecondAtMost_data() {
        QTest::addColumn<QList<int>>("timesMs");
        QTest::addColumn<int>("admitted");
        QList<int> onTime, jittered, burst, fast;
        for (int i = 0; i < 10; ++i) {
            onTime << i * 200;
            jittered << i * 200 + (i % 2 ? 15 : -5);
        }
        for (int i = 0; i < 50; ++i)
            burst << 0;
        for (int ms = 0; ms < 3000; ms += 10)
            fast << ms;
        QTest::newRow("real time") << onTime << 10;
        QTest::newRow("real time, read early and late") << jittered << 10;
        QTest::newRow("a burst") << burst << 5;
        QTest::newRow("twenty times real time, three seconds") << fast << 20;
    }
    void fiveLevelsASecondAtMost() {
        QFETCH(QList<int>, timesMs);
        QFETCH(int, admitted);
        const auto window = 980ms;
        RateLimit limit(5, window);
        const Clock::time_point start = Clock::now();
        QList<int> times;
        for (const int ms : timesMs)
            if (limit.admit(start + 1ms * ms))
                times << ms;
        QCOMPARE(int(times.size()), admitted);
        for (qsizetype i = 5; i < times.size(); ++i)
            QVERIFY(times[i] - times[i - 5] >= window.count());
    }
};

QTEST_GUILESS_MAIN(LineAudioPacingTest)
#include "tst_lineaudio_pacing.moc"
