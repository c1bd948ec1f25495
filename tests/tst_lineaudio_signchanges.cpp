#include "device/lineaudio/SignChanges.h"

#include <QTest>

#include <limits>
#include <random>
#include <vector>

using namespace lineaudio;

// The sign changes that the FSK receivers' clocks and rate estimators look at, gathered 64 values
// at a time, against the same comparisons made one value after the other: at the words' edges and
// within a last eight, with zeros of either sign (which count as not below zero) and NaN (which
// counts as below), and carrying the value before the first.
class LineAudioSignChangesTest : public QObject {
    Q_OBJECT

private:
    template <SignChange Kind>
    static std::vector<int> oneByOne(const std::vector<float>& values, float before, int offset) {
        std::vector<int> found;
        for (size_t i = 0; i < values.size(); ++i) {
            const bool was = before >= 0;
            const bool is = values[i] >= 0;
            if (Kind == SignChange::Any ? was != is : was && !is)
                found.push_back(offset + int(i));
            before = values[i];
        }
        return found;
    }

    template <SignChange Kind>
    static std::vector<int> gathered(const std::vector<float>& values, float before, int offset) {
        std::vector<int> found(values.size() + 1, -1);
        const int count =
            signChanges<Kind>(values.data(), int(values.size()), before, offset, found.data());
        found.resize(size_t(count));
        return found;
    }

private slots:
    void findsEveryChange_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<float>("before");
        QTest::addColumn<int>("oddEvery"); // 0: none
        QTest::addColumn<float>("odd");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("nothing") << 0 << 1.0f << 0 << 0.0f;
        QTest::newRow("one value after a negative one") << 1 << -1.0f << 0 << 0.0f;
        QTest::newRow("less than eight") << 5 << 1.0f << 0 << 0.0f;
        QTest::newRow("one word less one") << 63 << 1.0f << 0 << 0.0f;
        QTest::newRow("one word") << 64 << -1.0f << 0 << 0.0f;
        QTest::newRow("one word and one") << 65 << 1.0f << 0 << 0.0f;
        QTest::newRow("ending amid eight") << 77 << -1.0f << 0 << 0.0f;
        QTest::newRow("a block, zeros among them") << 256 << 0.0f << 3 << 0.0f;
        QTest::newRow("negative zeros among them") << 203 << -0.0f << 3 << -0.0f;
        QTest::newRow("not-a-number among them") << 203 << nan << 5 << nan;
        QTest::newRow("only negative zeros, after a negative") << 90 << -1.0f << 1 << -0.0f;
        QTest::newRow("a long stretch, after a zero") << 1000 << 0.0f << 0 << 0.0f;
    }
    void findsEveryChange() {
        QFETCH(int, count);
        QFETCH(float, before);
        QFETCH(int, oddEvery);
        QFETCH(float, odd);
        std::mt19937 random(3);
        std::normal_distribution<float> noise(0, 1);
        std::vector<float> values(static_cast<size_t>(count));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = oddEvery > 0 && i % size_t(oddEvery) == 0 ? odd : noise(random);
        // Runs of one sign, so that whole words go without a change.
        for (size_t i = 100; i < values.size() && i < 300; ++i)
            values[i] = 1;
        const int offset = 7;
        QCOMPARE(gathered<SignChange::Any>(values, before, offset),
                 (oneByOne<SignChange::Any>(values, before, offset)));
        QCOMPARE(gathered<SignChange::Fall>(values, before, offset),
                 (oneByOne<SignChange::Fall>(values, before, offset)));
    }
};

QTEST_GUILESS_MAIN(LineAudioSignChangesTest)
#include "tst_lineaudio_signchanges.moc"
