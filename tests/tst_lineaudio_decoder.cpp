/*
 * Builds recordings from synthesized caller ID bursts, rings and noise, runs them through the
 * decode fixture and checks the calls that come out. A test makes a message, turns it into a
 * burst, places it on a line at a time in seconds and adds noise. The interleaved samples then go
 * to decode with the matching number of lines. The checks cover both sides: the right calls have
 * to appear with the right fields, and noise, broken messages or a second receiver hearing the
 * same burst must not add calls.
 */
#include "device/lineaudio/ClipTransmitter.h"
#include "device/lineaudio/RecordingComposer.h"
#include "fixtures/LineAudioFixtures.h"

#include <QTest>

using namespace lineaudio;
using lineaudiofixtures::decode;
using lineaudiofixtures::etsiMessage;

// The test tables hold these enums in QVariant columns, which needs the declarations, at global
// scope and ahead of the first addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(lineaudio::ClipStandard)
Q_DECLARE_METATYPE(lineaudio::Absence)

// The line decoder on audio made with spandsp's transmitters: every standard, noise, ringing,
// several lines, weak lines, broken messages.
class LineAudioDecoderTest : public QObject {
    Q_OBJECT

private:
    // One burst on one line with quiet line noise around it.
    static std::vector<int16_t> oneBurst(const std::vector<int16_t>& burst,
                                         double noiseDbfs = -70) {
        // The extra second leaves 0.4 s of line noise before the burst and 0.6 s after it, so the
        // decoder hears the burst both begin and end.
        RecordingComposer recording(1, 1.0 + double(burst.size()) / SampleRate);
        recording.place(1, 0.4, burst);
        recording.addNoise(1, noiseDbfs);
        return recording.interleaved();
    }

private slots:
    void decodesEachStandard_data() {
        QTest::addColumn<ClipStandard>("standard");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("number");
        QTest::addColumn<Absence>("absence");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dated");

        // An absence letter stands in the message in place of the number or name: 'P' has to come
        // out as Private and 'O' as Unavailable, both with an empty number.
        transmit::ClipFields withheld;
        withheld.dateTime = "11020915";
        withheld.numberAbsence = 'P';
        withheld.nameAbsence = 'P';
        transmit::ClipFields unavailable;
        unavailable.dateTime = "11020915";
        unavailable.numberAbsence = 'O';

        // Only the number is given here; the name and the valid date expected beside it are the
        // defaults of etsiMessage.
        QTest::newRow("ETSI multiple data")
            << ClipStandard::EtsiFsk << etsiMessage("05321234567") << "05321234567" << Absence::None
            << "AHMET YILMAZ" << true;
        QTest::newRow("ETSI name of sixteen bytes")
            << ClipStandard::EtsiFsk << etsiMessage("02125550101", "AYSE NUR KARADAG")
            << "02125550101" << Absence::None << "AYSE NUR KARADAG" << true;
        QTest::newRow("ETSI withheld")
            << ClipStandard::EtsiFsk << transmit::multipleDataMessage(withheld) << ""
            << Absence::Private << "" << true;
        QTest::newRow("ETSI unavailable")
            << ClipStandard::EtsiFsk << transmit::multipleDataMessage(unavailable) << ""
            << Absence::Unavailable << "" << true;
        QTest::newRow("Bell multiple data")
            << ClipStandard::BellFsk << etsiMessage("2125550147", "JOHN SMITH") << "2125550147"
            << Absence::None << "JOHN SMITH" << true;
        // Single data messages carry a date and a number but no name, so the name has to stay
        // empty. When the number is withheld, the 'P' takes the number's place.
        QTest::newRow("Bell single data")
            << ClipStandard::BellFsk << transmit::singleDataMessage("12312359", "2125550147")
            << "2125550147" << Absence::None << "" << true;
        QTest::newRow("Bell single data, withheld")
            << ClipStandard::BellFsk << transmit::singleDataMessage("12312359", "P") << ""
            << Absence::Private << "" << true;
        // A date that cannot be real costs only the date: the call must still arrive, intact and
        // with its number and name, but with dateTime unset.
        QTest::newRow("ETSI, a date of zeros")
            << ClipStandard::EtsiFsk << etsiMessage("05321234567", "AHMET YILMAZ", "00000000")
            << "05321234567" << Absence::None << "AHMET YILMAZ" << false;
        QTest::newRow("Bell, month 13")
            << ClipStandard::BellFsk << etsiMessage("2125550147", "JOHN SMITH", "13011200")
            << "2125550147" << Absence::None << "JOHN SMITH" << false;
        // The leading letter tells what the digits mean. After A comes the number itself, while
        // D1, B10 and B00 give a reason for its absence. C and # both have to work as the end
        // mark. No DTMF row expects a name or a date.
        QTest::newRow("DTMF A..C") << ClipStandard::Dtmf << QByteArray("A05321234567C")
                                   << "05321234567" << Absence::None << "" << false;
        QTest::newRow("DTMF A..#") << ClipStandard::Dtmf << QByteArray("A05321234567#")
                                   << "05321234567" << Absence::None << "" << false;
        QTest::newRow("DTMF D1#") << ClipStandard::Dtmf << QByteArray("D1#") << ""
                                  << Absence::Private << "" << false;
        QTest::newRow("DTMF B00C") << ClipStandard::Dtmf << QByteArray("B00C") << ""
                                   << Absence::Unavailable << "" << false;
        QTest::newRow("DTMF B10C")
            << ClipStandard::Dtmf << QByteArray("B10C") << "" << Absence::Private << "" << false;
    }
    // Sends the message as tones or as FSK according to the standard. The standard reported has to
    // match as well, so a burst picked up by the wrong kind of receiver fails even if its text was
    // read correctly.
    void decodesEachStandard() {
        QFETCH(ClipStandard, standard);
        QFETCH(QByteArray, message);
        QFETCH(QString, number);
        QFETCH(Absence, absence);
        QFETCH(QString, name);
        QFETCH(bool, dated);

        const std::vector<int16_t> burst = standard == ClipStandard::Dtmf
                                               ? transmit::dtmfBurst(message)
                                               : transmit::fskBurst(standard, message);
        const auto decoded = decode(oneBurst(burst), 1);

        // QCOMPARE leaves the test when it fails, so the count has to come before calls[0] is
        // touched.
        QCOMPARE(decoded.calls.size(), size_t(1));
        const CallerId& call = decoded.calls[0].id;
        QCOMPARE(call.standard, standard);
        QCOMPARE(call.number, number);
        QCOMPARE(call.numberAbsence, absence);
        QCOMPARE(call.name, name);
        QCOMPARE(call.dateTime.has_value(), dated);
        QVERIFY(call.intact);
        QCOMPARE(decoded.calls[0].line, 1);
    }

    // The eight digits are month, day, hour and minute: 02290705 is 29 February, 07:05. The
    // message holds no year, so 29 February has to be accepted.
    void readsTheDateAndTime() {
        const auto decoded = decode(
            oneBurst(transmit::fskBurst(ClipStandard::EtsiFsk, etsiMessage("1", "", "02290705"))),
            1);
        QCOMPARE(decoded.calls.size(), size_t(1));
        QCOMPARE(decoded.calls[0].id.dateTime, (ClipDateTime{2, 29, 7, 5}));
    }

    // White noise over the whole band against the burst's RMS; the sender's bit rate off.
    void decodesThroughNoise_data() {
        // The last column is how many of the ten bursts must be decoded; it drops below ten where
        // noise or a wrong bit rate may cost a message.
        QTest::addColumn<ClipStandard>("standard");
        QTest::addColumn<double>("snr");
        QTest::addColumn<double>("bitRateError");
        QTest::addColumn<int>("atLeast");

        QTest::newRow("ETSI 12 dB") << ClipStandard::EtsiFsk << 12.0 << 0.0 << 10;
        QTest::newRow("ETSI 10 dB") << ClipStandard::EtsiFsk << 10.0 << 0.0 << 10;
        QTest::newRow("ETSI 8 dB") << ClipStandard::EtsiFsk << 8.0 << 0.0 << 8;
        QTest::newRow("ETSI 10 dB, 3 % fast") << ClipStandard::EtsiFsk << 10.0 << 0.03 << 9;
        QTest::newRow("ETSI 10 dB, 3 % slow") << ClipStandard::EtsiFsk << 10.0 << -0.03 << 9;
        QTest::newRow("ETSI 8 dB, 3 % slow") << ClipStandard::EtsiFsk << 8.0 << -0.03 << 8;
        QTest::newRow("ETSI clean, 2 % fast") << ClipStandard::EtsiFsk << 40.0 << 0.02 << 10;
        QTest::newRow("Bell 10 dB, 3 % fast") << ClipStandard::BellFsk << 10.0 << 0.03 << 10;
        QTest::newRow("Bell 10 dB") << ClipStandard::BellFsk << 10.0 << 0.0 << 10;
        QTest::newRow("Bell 8 dB") << ClipStandard::BellFsk << 8.0 << 0.0 << 9;
    }
    // Bursts may be missed down to the row's limit, but a wrong number is never accepted: each
    // call must carry one of the numbers sent.
    void decodesThroughNoise() {
        QFETCH(ClipStandard, standard);
        QFETCH(double, snr);
        QFETCH(double, bitRateError);
        QFETCH(int, atLeast);

        constexpr int Bursts = 10;
        // Bursts start at 0.3, 1.8 and so on up to 13.8 s, within a recording of 16 s.
        constexpr double Spacing = 1.5;
        constexpr double Level = -15;
        RecordingComposer recording(1, Bursts * Spacing + 1, 7);
        QStringList sent;
        for (int i = 0; i < Bursts; ++i) {
            // Each number has eleven digits and differs from the others: the first is 05321000000,
            // the last 05321071271.
            const QByteArray number = "0532" + QByteArray::number(1000000 + i * 7919);
            transmit::FskOptions options;
            options.levelDbfs = Level;
            options.bitRateError = bitRateError;
            recording.place(1, 0.3 + i * Spacing,
                            transmit::fskBurst(standard, etsiMessage(number), options));
            sent << QString::fromLatin1(number);
        }
        // The noise level follows from the ratio: 12 dB under bursts at -15 gives noise at -27
        // dBFS.
        recording.addNoise(1, Level - snr);

        const auto decoded = decode(recording.interleaved(), 1);
        int right = 0;
        for (const auto& call : decoded.calls) {
            QVERIFY2(sent.contains(call.id.number), qPrintable(call.id.number));
            ++right;
        }
        QVERIFY2(right >= atLeast, qPrintable(QString::number(right)));
        // More calls than bursts would mean that some burst was reported twice.
        QVERIFY(right <= Bursts);
    }

    // The rings fill 0.2 to 2.2 s and 4.6 to 6.6 s, and the message starts half a second after the
    // first. The ringing is far louder than the line noise and must neither hide the message nor
    // give a call of its own.
    void decodesBetweenRings() {
        RecordingComposer recording(1, 7);
        recording.place(1, 0.2, transmit::ringBurst(2.0, -6));
        recording.place(1, 2.7,
                        transmit::fskBurst(ClipStandard::EtsiFsk, etsiMessage("05001112233")));
        recording.place(1, 4.6, transmit::ringBurst(2.0, -6));
        recording.addNoise(1, -55);
        const auto decoded = decode(recording.interleaved(), 1);
        QCOMPARE(decoded.calls.size(), size_t(1));
        QCOMPARE(decoded.calls[0].id.number, QStringLiteral("05001112233"));
    }

    // Every line its own call at nearly the same time, so that a line's samples read from
    // another's place in the frames gives a call on the wrong line, or none.
    void decodesEveryLineAtOnce_data() {
        QTest::addColumn<int>("lines");
        QTest::newRow("two lines") << 2;
        QTest::newRow("three lines") << 3;
        QTest::newRow("four lines") << 4;
    }
    void decodesEveryLineAtOnce() {
        QFETCH(int, lines);
        RecordingComposer recording(lines, 3);
        std::vector<QString> sent;
        for (int line = 1; line <= lines; ++line) {
            sent.push_back(QStringLiteral("0532%1").arg(QString(7, QChar('0' + line))));
            // Starts are only 0.1 s apart, so the bursts overlap and the lines have to be decoded
            // side by side.
            recording.place(line, 0.2 + 0.1 * line,
                            transmit::fskBurst(ClipStandard::EtsiFsk,
                                               etsiMessage(sent.back().toLatin1())));
            recording.addNoise(line, -60);
        }
        auto decoded = decode(recording.interleaved(), lines);
        // The order in which the lines' calls arrive is not part of the test; sorting by line lets
        // them be compared with sent by index.
        std::sort(decoded.calls.begin(), decoded.calls.end(),
                  [](const auto& a, const auto& b) { return a.line < b.line; });
        QCOMPARE(decoded.calls.size(), size_t(lines));
        for (int line = 1; line <= lines; ++line) {
            QCOMPARE(decoded.calls[size_t(line - 1)].line, line);
            QCOMPARE(decoded.calls[size_t(line - 1)].id.number, sent[size_t(line - 1)]);
        }
    }

    void decodesAWeakLine_data() {
        QTest::addColumn<ClipStandard>("standard");
        QTest::newRow("ETSI") << ClipStandard::EtsiFsk;
        QTest::newRow("Bell") << ClipStandard::BellFsk;
        QTest::newRow("DTMF") << ClipStandard::Dtmf;
    }
    // The burst is at -35 dBFS with noise 30 dB below it, so this tries low level rather than poor
    // signal to noise ratio.
    void decodesAWeakLine() {
        QFETCH(ClipStandard, standard);
        const std::vector<int16_t> burst =
            standard == ClipStandard::Dtmf
                ? transmit::dtmfBurst("A05329876543C", -35)
                : transmit::fskBurst(standard, etsiMessage("05329876543"), {.levelDbfs = -35});
        const auto decoded = decode(oneBurst(burst, -65), 1);
        QCOMPARE(decoded.calls.size(), size_t(1));
        QCOMPARE(decoded.calls[0].id.number, QStringLiteral("05329876543"));
    }

    void brokenChecksum_data() {
        QTest::addColumn<bool>("reportBroken");
        QTest::addColumn<int>("calls");
        QTest::newRow("rejected") << false << 0;
        QTest::newRow("reported when asked") << true << 1;
    }
    // A message with a bad checksum gives no call by default. With reportBroken it does, still
    // carrying the number that was read but marked as not intact, so that a caller can tell it
    // apart.
    void brokenChecksum() {
        QFETCH(bool, reportBroken);
        QFETCH(int, calls);
        const auto burst = transmit::fskBurst(ClipStandard::EtsiFsk, etsiMessage("05321234567"),
                                              {.breakChecksum = true});
        const auto decoded = decode(oneBurst(burst), 1, reportBroken);
        QCOMPARE(int(decoded.calls.size()), calls);
        if (calls) {
            QVERIFY(!decoded.calls[0].id.intact);
            QCOMPARE(decoded.calls[0].id.number, QStringLiteral("05321234567"));
        }
    }

    // ETSI and Bell receivers, ours and spandsp's, all hear a clean burst: still one call.
    void oneCallPerBurst_data() {
        QTest::addColumn<ClipStandard>("standard");
        QTest::newRow("ETSI") << ClipStandard::EtsiFsk;
        QTest::newRow("Bell") << ClipStandard::BellFsk;
    }
    // The same message is sent twice, 3 s apart. Exactly two calls shows that receivers hearing
    // one burst are merged, while a real repeat of the same number is still kept as a second call.
    void oneCallPerBurst() {
        QFETCH(ClipStandard, standard);
        RecordingComposer recording(1, 6);
        recording.place(1, 0.3, transmit::fskBurst(standard, etsiMessage("05321234567")));
        recording.place(1, 3.3, transmit::fskBurst(standard, etsiMessage("05321234567")));
        const auto decoded = decode(recording.interleaved(), 1);
        QCOMPARE(decoded.calls.size(), size_t(2));
    }

    void blockSizeDoesNotMatter_data() {
        QTest::addColumn<int>("blockFrames");
        QTest::newRow("1") << 1;
        QTest::newRow("37") << 37;
        QTest::newRow("4096") << 4096;
    }
    // Decoder state has to carry over between blocks: with one frame at a time every tone and bit
    // is split, and 37 puts the block edges at uneven places.
    void blockSizeDoesNotMatter() {
        QFETCH(int, blockFrames);
        const auto burst = transmit::fskBurst(ClipStandard::EtsiFsk, etsiMessage("05321234567"));
        const auto decoded = decode(oneBurst(burst), 1, false, blockFrames);
        QCOMPARE(decoded.calls.size(), size_t(1));
        QCOMPARE(decoded.calls[0].id.number, QStringLiteral("05321234567"));
    }

    // A whole minute of loud noise gives false starts many chances; none may grow into a reported
    // call.
    void noiseAloneGivesNoCall() {
        RecordingComposer recording(1, 60, 3);
        recording.addNoise(1, -20);
        QVERIFY(decode(recording.interleaved(), 1).calls.empty());
    }

    // startSample counts from the start of the recording and marks the message, not the burst: 2.0
    // s plus 0.4 s of lead-in gives 2.4 s. The tolerance of 0.02 s is 24 bits at 1200 bit/s.
    void placesTheCallInTheStream() {
        RecordingComposer recording(1, 4);
        recording.place(1, 2.0, transmit::fskBurst(ClipStandard::EtsiFsk, etsiMessage("1234")));
        const auto decoded = decode(recording.interleaved(), 1);
        QCOMPARE(decoded.calls.size(), size_t(1));
        // The message follows 480 bits of seizure and marks (0.4 s).
        const double start = double(decoded.calls[0].id.startSample) / SampleRate;
        QVERIFY2(std::abs(start - 2.4) < 0.02, qPrintable(QString::number(start)));
    }
};

QTEST_GUILESS_MAIN(LineAudioDecoderTest)
#include "tst_lineaudio_decoder.moc"
