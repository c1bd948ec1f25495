// spandsp's receivers as a second opinion: asked only where ours read a message broken and none
// of ours read it intact, on the stretch of the line's history around it.
#include "device/lineaudio/ClipTransmitter.h"
#include "device/lineaudio/LineHistory.h"
#include "device/lineaudio/SecondOpinion.h"
#include "fixtures/LineAudioFixtures.h"

#include <QTest>

#include <cmath>

using namespace lineaudio;
using lineaudiofixtures::etsiMessage;

Q_DECLARE_METATYPE(lineaudio::ClipStandard)

namespace {

constexpr double BurstAt = 0.5;
constexpr double LineSeconds = 3.5;

struct Line {
    LineHistory history{4 * SampleRate};
    QByteArray message;
    ReceivedMessage ours; // where our receivers would have read the message
};

// A clean burst on an otherwise silent line, all of it in the history; then `behind`, if
// anything, right after the burst.
Line lineWithBurst(ClipStandard standard, const std::vector<int16_t>& behind = {}) {
    Line line;
    line.message = etsiMessage("05321234567");
    std::vector<int16_t> burst = transmit::fskBurst(standard, line.message);
    burst.insert(burst.end(), behind.begin(), behind.end());
    std::vector<float> samples(size_t(LineSeconds * SampleRate));
    const auto at = size_t(BurstAt * SampleRate);
    for (size_t i = 0; i < burst.size() && at + i < samples.size(); ++i)
        samples[at + i] = burst[i];
    line.history.append(samples.data(), int(samples.size()), 0);
    // The message follows 480 bits of seizure and marks; it and its checksum are ten bits a
    // character.
    line.ours.standard = standard;
    line.ours.bytes = line.message;
    line.ours.startSample = std::llround((BurstAt + 480.0 / 1200) * SampleRate);
    line.ours.endSample =
        line.ours.startSample + (line.message.size() + 1) * 10 * SampleRate / 1200;
    return line;
}

// A second message behind the first, after `silence` samples without a carrier and `marks`
// mark bits of its own: ours read the first intact and the second broken.
struct TwoMessages {
    Line line; // the first message, as lineWithBurst gives it
    QByteArray second;
    ReceivedMessage oursSecond;
};

TwoMessages lineWithTwoMessages(ClipStandard standard, int marks, int silence = 0) {
    const QByteArray second = etsiMessage("02129876543", "AYSE KAYA");
    transmit::FskOptions options;
    options.seizureBits = 0;
    options.markBits = marks;
    std::vector<int16_t> behind(static_cast<size_t>(silence));
    const std::vector<int16_t> burst = transmit::fskBurst(standard, second, options);
    behind.insert(behind.end(), burst.begin(), burst.end());
    TwoMessages two{lineWithBurst(standard, behind), second, {}};
    two.line.ours.intact = true;
    const auto at = int64_t(BurstAt * SampleRate) +
                    int64_t(transmit::fskBurst(standard, two.line.message).size()) + silence;
    two.oursSecond.standard = standard;
    two.oursSecond.bytes = second;
    two.oursSecond.startSample = at + std::llround((marks + 1) * double(SampleRate) / 1200);
    two.oursSecond.endSample =
        two.oursSecond.startSample + (second.size() + 1) * 10 * SampleRate / 1200;
    return two;
}

} // namespace

class LineAudioSecondOpinionTest : public QObject {
    Q_OBJECT

private slots:
    void asksWhereOursAreBroken_data() {
        QTest::addColumn<ClipStandard>("standard");
        QTest::addColumn<bool>("oursBroken");
        QTest::addColumn<bool>("oursIntact");
        QTest::addColumn<bool>("asked");
        QTest::newRow("ETSI, ours broken") << ClipStandard::EtsiFsk << true << false << true;
        QTest::newRow("Bell, ours broken") << ClipStandard::BellFsk << true << false << true;
        QTest::newRow("ours broken and intact") << ClipStandard::EtsiFsk << true << true << false;
        QTest::newRow("ours intact") << ClipStandard::EtsiFsk << false << true << false;
        QTest::newRow("no reading of ours") << ClipStandard::EtsiFsk << false << false << false;
    }
    void asksWhereOursAreBroken() {
        QFETCH(ClipStandard, standard);
        QFETCH(bool, oursBroken);
        QFETCH(bool, oursIntact);
        QFETCH(bool, asked);
        const Line line = lineWithBurst(standard);
        std::vector<ReceivedMessage> readings;
        SecondOpinion secondOpinion(line.history,
                                    [&](const ReceivedMessage& m) { readings.push_back(m); });
        ReceivedMessage ours = line.ours;
        if (oursBroken)
            secondOpinion.note(ours);
        ours.intact = true;
        if (oursIntact)
            secondOpinion.note(ours);
        // Not before every reading of ours can be in.
        secondOpinion.advanceTo(line.ours.endSample + 1);
        QVERIFY(readings.empty());
        secondOpinion.advanceTo(int64_t(LineSeconds * SampleRate));
        // spandsp's receiver of either standard may read a burst of the other.
        QCOMPARE(!readings.empty(), asked);
        for (const ReceivedMessage& reading : readings) {
            QVERIFY(reading.secondOpinion && reading.intact);
            QCOMPARE(reading.bytes, line.message);
            QVERIFY2(std::abs(reading.startSample - line.ours.startSample) < SampleRate / 100,
                     qPrintable(QString::number(reading.startSample)));
        }
    }

    // A broken reading that runs on into the noise after the message is offered long after the
    // intact one: the message counts as read all the same.
    void heedsAnEarlierIntactReading() {
        const Line line = lineWithBurst(ClipStandard::EtsiFsk);
        int readings = 0;
        SecondOpinion secondOpinion(line.history, [&](const ReceivedMessage&) { ++readings; });
        ReceivedMessage intact = line.ours;
        intact.intact = true;
        secondOpinion.note(intact);
        ReceivedMessage runOn = line.ours;
        runOn.endSample = line.ours.endSample + SampleRate;
        for (int64_t at = line.ours.endSample; at < runOn.endSample; at += SampleRate / 50)
            secondOpinion.advanceTo(at);
        secondOpinion.note(runOn);
        secondOpinion.advanceTo(int64_t(LineSeconds * SampleRate));
        QCOMPARE(readings, 0);
    }

    // spandsp hears the line from the end of the message ours read intact: it reads the one
    // behind it, which ours read broken, and not the first once more.
    void readsTheMessageBehindOneReadIntact_data() {
        QTest::addColumn<ClipStandard>("standard");
        QTest::addColumn<int>("marks");
        QTest::newRow("V.23, no marks between") << ClipStandard::EtsiFsk << 0;
        QTest::newRow("V.23, 20 marks") << ClipStandard::EtsiFsk << 20;
        QTest::newRow("Bell 202, 20 marks") << ClipStandard::BellFsk << 20;
    }
    void readsTheMessageBehindOneReadIntact() {
        QFETCH(ClipStandard, standard);
        QFETCH(int, marks);
        TwoMessages two = lineWithTwoMessages(standard, marks);
        std::vector<ReceivedMessage> readings;
        SecondOpinion secondOpinion(two.line.history,
                                    [&](const ReceivedMessage& m) { readings.push_back(m); });
        secondOpinion.note(two.line.ours);
        secondOpinion.note(two.oursSecond);
        secondOpinion.advanceTo(int64_t(LineSeconds * SampleRate));
        QVERIFY(!readings.empty());
        for (const ReceivedMessage& reading : readings) {
            QCOMPARE(reading.bytes, two.second);
            QVERIFY(std::abs(reading.startSample - two.oursSecond.startSample) < SampleRate / 100);
        }
    }

    // A receiver that read a message intact may read on past the end of its carrier into what
    // follows, here into a second message after a break: that reading asks for nothing, but a
    // broken reading of the second message that overlaps it still does.
    void asksNothingForReadingOnPastTheCarrier_data() {
        QTest::addColumn<bool>("secondReadBroken");
        QTest::newRow("reading on alone") << false;
        QTest::newRow("and the second message read broken") << true;
    }
    void asksNothingForReadingOnPastTheCarrier() {
        QFETCH(bool, secondReadBroken);
        TwoMessages two = lineWithTwoMessages(ClipStandard::EtsiFsk, 80, SampleRate / 10);
        std::vector<ReceivedMessage> readings;
        SecondOpinion secondOpinion(two.line.history,
                                    [&](const ReceivedMessage& m) { readings.push_back(m); });
        secondOpinion.note(two.line.ours);
        ReceivedMessage readOn;
        readOn.standard = ClipStandard::BellFsk;
        readOn.startSample = two.line.ours.endSample + 12 * SampleRate / 1200;
        readOn.endSample = two.oursSecond.endSample - 10 * SampleRate / 1200;
        secondOpinion.note(readOn);
        if (secondReadBroken)
            secondOpinion.note(two.oursSecond);
        secondOpinion.advanceTo(int64_t(LineSeconds * SampleRate));
        QCOMPARE(!readings.empty(), secondReadBroken);
        for (const ReceivedMessage& reading : readings)
            QCOMPARE(reading.bytes, two.second);
    }

    // A stretch still waiting when the stream ends is judged then.
    void asksAtTheEnd() {
        const Line line = lineWithBurst(ClipStandard::EtsiFsk);
        int readings = 0;
        SecondOpinion secondOpinion(line.history, [&](const ReceivedMessage&) { ++readings; });
        // The stream ends before the wait for our other readings is over.
        secondOpinion.note(line.ours);
        secondOpinion.advanceTo(line.ours.endSample + SampleRate / 20);
        QCOMPARE(readings, 0);
        secondOpinion.flush();
        QVERIFY(readings > 0);
    }
};

QTEST_GUILESS_MAIN(LineAudioSecondOpinionTest)
#include "tst_lineaudio_secondopinion.moc"
