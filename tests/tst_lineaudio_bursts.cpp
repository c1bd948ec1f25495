#include "device/lineaudio/FskToneMeter.h"
#include "fixtures/LineAudioFixtures.h"
#include "linesim/FskTransmitter.h"
#include "linesim/Impairments.h"
#include "linesim/LineEvents.h"
#include "linesim/Message.h"
#include "linesim/Timeline.h"

#include <QTest>

#include <random>

using namespace lineaudio;
using lineaudiofixtures::decode;

Q_DECLARE_METATYPE(lineaudio::ClipStandard)

namespace {

constexpr int Rate = SampleRate;

linesim::FskModem modemOf(ClipStandard standard) {
    return standard == ClipStandard::BellFsk ? linesim::FskModem::Bell202 : linesim::FskModem::V23;
}

linesim::Bytes callMessage(const std::string& number) {
    linesim::CallSetup call;
    call.dateTime = "03141530";
    call.callingNumber = number;
    call.name = "AHMET YILMAZ";
    return linesim::callSetupMessage(call);
}

std::string numberOf(int i) {
    return "0532" + std::to_string(1000000 + i * 7919);
}

void addNoise(linesim::Timeline& timeline, double signalRms, double snrDb, unsigned seed) {
    std::mt19937 random(seed);
    linesim::addNoise(timeline.line(1), linesim::noiseRms(signalRms, snrDb), Rate, random);
}

} // namespace

// The line decoder on bursts as real lines send them, made by the line simulator: several
// messages in one burst, messages without a channel seizure after an alert; and the standard a
// message is named by, measured on the line.
class LineAudioBurstsTest : public QObject {
    Q_OBJECT

private slots:
    // A second message follows the first after a few marks; both are calls.
    void decodesEveryMessageOfABurst_data() {
        QTest::addColumn<ClipStandard>("standard");
        QTest::addColumn<int>("marksBetween");
        QTest::addColumn<double>("snr");
        QTest::newRow("ETSI, 20 marks between") << ClipStandard::EtsiFsk << 20 << 60.0;
        QTest::newRow("Bell, 20 marks between") << ClipStandard::BellFsk << 20 << 60.0;
        QTest::newRow("ETSI, 12 marks between") << ClipStandard::EtsiFsk << 12 << 60.0;
        QTest::newRow("ETSI at 12 dB") << ClipStandard::EtsiFsk << 20 << 12.0;
        QTest::newRow("Bell at 12 dB") << ClipStandard::BellFsk << 20 << 12.0;
    }
    void decodesEveryMessageOfABurst() {
        QFETCH(ClipStandard, standard);
        QFETCH(int, marksBetween);
        QFETCH(double, snr);
        const linesim::Signal burst =
            linesim::fskBurst(modemOf(standard),
                              {linesim::seizure(), linesim::marks(linesim::MarkBits),
                               linesim::characters(linesim::withChecksum(callMessage(numberOf(1)))),
                               linesim::marks(marksBetween),
                               linesim::characters(linesim::withChecksum(callMessage(numberOf(2)))),
                               linesim::marks(linesim::ClosingMarkBits)},
                              Rate);
        linesim::Timeline timeline(1, 2.5, Rate);
        timeline.place(1, 0.3, burst);
        addNoise(timeline, linesim::activeRms(burst), snr, 5);

        const auto decoded = decode(timeline.interleaved(), 1);
        QStringList numbers;
        for (const auto& call : decoded.calls) {
            numbers << call.id.number;
            QCOMPARE(call.id.standard, standard);
        }
        QCOMPARE(numbers, (QStringList{QString::fromStdString(numberOf(1)),
                                       QString::fromStdString(numberOf(2))}));
        // Sample by sample the receivers offer their readings in another order: the same calls.
        const auto bySample = decode(timeline.interleaved(), 1, false, 1);
        QCOMPARE(bySample.calls.size(), decoded.calls.size());
        for (size_t i = 0; i < decoded.calls.size(); ++i) {
            QCOMPARE(bySample.calls[i].id.number, decoded.calls[i].id.number);
            QCOMPARE(bySample.calls[i].id.startSample, decoded.calls[i].id.startSample);
        }
    }

    // After an alerting signal the message comes after marks alone: on hook after the dual-tone
    // alert, or on a call in progress, after speech and the alert. Each burst follows what the
    // line carried before it, which is different every time.
    void decodesMessagesWithoutSeizure_data() {
        QTest::addColumn<ClipStandard>("standard");
        QTest::addColumn<bool>("callWaiting");
        QTest::addColumn<int>("markBits");
        QTest::newRow("ETSI on hook") << ClipStandard::EtsiFsk << false << 80;
        QTest::newRow("ETSI call waiting") << ClipStandard::EtsiFsk << true << 80;
        QTest::newRow("Bell call waiting") << ClipStandard::BellFsk << true << 80;
        QTest::newRow("ETSI on hook, 55 marks") << ClipStandard::EtsiFsk << false << 55;
        QTest::newRow("Bell call waiting, 55 marks") << ClipStandard::BellFsk << true << 55;
    }
    void decodesMessagesWithoutSeizure() {
        QFETCH(ClipStandard, standard);
        QFETCH(bool, callWaiting);
        QFETCH(int, markBits);
        constexpr int Bursts = 20;
        constexpr double Spacing = 2.2;
        std::mt19937 random(17);
        linesim::Timeline timeline(1, Bursts * Spacing + 1, Rate);
        QStringList sent;
        double rms = 0;
        for (int i = 0; i < Bursts; ++i) {
            // The message starts somewhere else within its slot every time.
            const double at = 0.2 + i * Spacing + double(random() % 1000) / 4000;
            if (callWaiting)
                timeline.place(1, at, linesim::speechLike(1, Rate, random));
            const double alertMs = standard == ClipStandard::BellFsk ? linesim::CasMs
                                   : callWaiting                     ? linesim::CallWaitingAlertMs
                                                                     : linesim::OnHookAlertMs;
            timeline.place(1, at + 1, linesim::dualToneAlert(alertMs, Rate));
            const linesim::Signal burst = linesim::fskBurst(
                modemOf(standard), linesim::seizurelessBurst(callMessage(numberOf(i)), markBits),
                Rate);
            timeline.place(1, at + 1 + alertMs / 1000 + 0.1, burst);
            rms = linesim::activeRms(burst);
            sent << QString::fromStdString(numberOf(i));
        }
        addNoise(timeline, rms, 40, 3);

        const auto decoded = decode(timeline.interleaved(), 1);
        QStringList numbers;
        for (const auto& call : decoded.calls) {
            numbers << call.id.number;
            QCOMPARE(call.id.standard, standard);
        }
        QCOMPARE(numbers, sent);
    }

    // The message is read by a receiver of the other standard, as the receivers of both read
    // most bursts; the measurement names it after its own tones. The bits lie where the
    // transmitter put them, or a few samples off, as a receiver may place them.
    void measuresTheTonesOfAMessage_data() {
        QTest::addColumn<ClipStandard>("standard");
        QTest::addColumn<double>("snr");
        QTest::addColumn<double>("toneOffsetHz");
        QTest::addColumn<double>("bitRateOffset");
        QTest::addColumn<int>("misplacedBy");
        QTest::addColumn<double>("toleranceHz");
        const ClipStandard etsi = ClipStandard::EtsiFsk;
        const ClipStandard bell = ClipStandard::BellFsk;
        QTest::newRow("ETSI") << etsi << 60.0 << 0.0 << 0.0 << 0 << 3.0;
        QTest::newRow("Bell") << bell << 60.0 << 0.0 << 0.0 << 0 << 3.0;
        QTest::newRow("ETSI, tones 20 Hz high") << etsi << 60.0 << 20.0 << 0.0 << 0 << 3.0;
        QTest::newRow("Bell, tones 20 Hz low") << bell << 60.0 << -20.0 << 0.0 << 0 << 3.0;
        QTest::newRow("ETSI, 3 % slow") << etsi << 60.0 << 0.0 << -0.03 << 0 << 3.0;
        QTest::newRow("Bell, 3 % fast") << bell << 60.0 << 0.0 << 0.03 << 0 << 3.0;
        QTest::newRow("ETSI placed 4 samples early") << etsi << 60.0 << 0.0 << 0.0 << -4 << 3.0;
        QTest::newRow("Bell placed 5 samples late") << bell << 60.0 << 0.0 << 0.0 << 5 << 3.0;
        QTest::newRow("ETSI at 6 dB") << etsi << 6.0 << 0.0 << 0.0 << 2 << 30.0;
        QTest::newRow("Bell at 6 dB") << bell << 6.0 << 0.0 << 0.0 << -2 << 30.0;
    }
    void measuresTheTonesOfAMessage() {
        QFETCH(ClipStandard, standard);
        QFETCH(double, snr);
        QFETCH(double, toneOffsetHz);
        QFETCH(double, bitRateOffset);
        QFETCH(int, misplacedBy);
        QFETCH(double, toleranceHz);
        const linesim::Bytes bytes = callMessage(numberOf(3));
        const linesim::Signal burst =
            linesim::fskBurst(modemOf(standard),
                              linesim::standardBurst(bytes, {.bitRateOffset = bitRateOffset,
                                                             .toneOffsetHz = toneOffsetHz}),
                              Rate);
        constexpr int BurstAt = Rate / 2;
        linesim::Timeline timeline(1, 2.5, Rate);
        timeline.place(1, double(BurstAt) / Rate, burst);
        addNoise(timeline, linesim::activeRms(burst), snr, 9);
        LineHistory line(3 * Rate);
        const std::vector<int16_t> samples = timeline.interleaved();
        const std::vector<float> heard(samples.begin(), samples.end());
        line.append(heard.data(), int(heard.size()), 0);

        const double bit = Rate / (linesim::FskBitRate * (1 + bitRateOffset));
        const int before = linesim::SeizureBits + linesim::MarkBits;
        ReceivedMessage message;
        message.standard =
            standard == ClipStandard::EtsiFsk ? ClipStandard::BellFsk : ClipStandard::EtsiFsk;
        message.bytes =
            QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        message.intact = true;
        message.startSample = BurstAt + std::lround((before + 1) * bit) + misplacedBy;
        message.endSample =
            BurstAt + std::lround((before + 10 * (bytes.size() + 1)) * bit) + misplacedBy;

        const std::optional<FskTones> tones = measureFskTones(line, message);
        QVERIFY(tones);
        const linesim::FskTones sent = linesim::tonesOf(modemOf(standard));
        const QString measured =
            QStringLiteral("%1 / %2 Hz").arg(tones->markHz).arg(tones->spaceHz);
        QVERIFY2(std::abs(tones->markHz - (sent.markHz + toneOffsetHz)) < toleranceHz,
                 qPrintable(measured));
        QVERIFY2(std::abs(tones->spaceHz - (sent.spaceHz + toneOffsetHz)) < toleranceHz,
                 qPrintable(measured));
        QCOMPARE(standardOfTones(*tones), standard);

        // What the line no longer holds, and what did not arrive intact, is not measured.
        LineHistory shortLine(Rate / 4);
        shortLine.append(heard.data(), int(heard.size()), 0);
        QVERIFY(!measureFskTones(shortLine, message));
        message.intact = false;
        QVERIFY(!measureFskTones(line, message));
    }
};

QTEST_GUILESS_MAIN(LineAudioBurstsTest)
#include "tst_lineaudio_bursts.moc"
