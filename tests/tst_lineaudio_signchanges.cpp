#include "device/lineaudio/SignChanges.h"

#include <QTest>

#include <random>
#include <vector>

using namespace lineaudio;

// The sign changes that the FSK receivers' clocks and rate estimators look at, gathered 64 values
// at a time, against the same comparisons made one value after the other: at the words' edges,
// with zeros (which count as not below zero), and carrying the value before the first.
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
        QTest::addColumn<int>("zeroEvery"); // 0: no zeros
        QTest::newRow("nothing") << 0 << 1.0f << 0;
        QTest::newRow("one value after a negative one") << 1 << -1.0f << 0;
        QTest::newRow("one word less one") << 63 << 1.0f << 0;
        QTest::newRow("one word") << 64 << -1.0f << 0;
        QTest::newRow("one word and one") << 65 << 1.0f << 0;
        QTest::newRow("a block, zeros among them") << 256 << 0.0f << 3;
        QTest::newRow("a long stretch, after a zero") << 1000 << 0.0f << 0;
    }
    void findsEveryChange() {
        QFETCH(int, count);
        QFETCH(float, before);
        QFETCH(int, zeroEvery);
        std::mt19937 random(3);
        std::normal_distribution<float> noise(0, 1);
        std::vector<float> values(static_cast<size_t>(count));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = zeroEvery > 0 && i % size_t(zeroEvery) == 0 ? 0.0f : noise(random);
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
