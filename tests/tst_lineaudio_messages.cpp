#include "device/lineaudio/CallerIdText.h"
#include "device/lineaudio/ClipParser.h"
#include "device/lineaudio/ClipTransmitter.h"
#include "device/lineaudio/MessageArbiter.h"

#include <QTest>

using namespace lineaudio;

Q_DECLARE_METATYPE(lineaudio::ClipStandard)

namespace {

QByteArray withNumber(const QByteArray& number) {
    lineaudio::transmit::ClipFields fields;
    fields.dateTime = "03141530";
    fields.number = number;
    return lineaudio::transmit::multipleDataMessage(fields);
}

// One receiver's reading of a message with a date and a number, 2000 samples long from start
// unless told otherwise.
struct Reading {
    QByteArray number;
    bool intact = true;
    bool secondOpinion = false;
    int64_t start = 0;
    int64_t end = -1;

    lineaudio::ReceivedMessage message() const {
        lineaudio::ReceivedMessage message;
        message.bytes = withNumber(number);
        message.intact = intact;
        message.secondOpinion = secondOpinion;
        message.confidence = intact ? 0.9f : 0.5f;
        message.startSample = start;
        message.endSample = end < 0 ? start + 2000 : end;
        return message;
    }
};

} // namespace

Q_DECLARE_METATYPE(QList<Reading>)

// Reading caller identifications out of messages, choosing one per message, and the texts the
// control reports.
class LineAudioMessagesTest : public QObject {
    Q_OBJECT

private:
    static ReceivedMessage fsk(const QByteArray& bytes, bool intact = true) {
        ReceivedMessage message;
        message.standard = ClipStandard::EtsiFsk;
        message.bytes = bytes;
        message.intact = intact;
        return message;
    }

private slots:
    void rejectsWhatIsNoCallerId_data() {
        QTest::addColumn<ClipStandard>("standard");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("message waiting")
            << ClipStandard::EtsiFsk << QByteArray("\x82\x03\x0b\x01\xff", 5);
        QTest::newRow("too short") << ClipStandard::EtsiFsk << QByteArray("\x80", 1);
        QTest::newRow("only a call type")
            << ClipStandard::EtsiFsk << QByteArray("\x80\x03\x11\x01\x01", 5);
        QTest::newRow("DTMF dialled by a person") << ClipStandard::Dtmf << QByteArray("0532123#");
        QTest::newRow("DTMF code without number") << ClipStandard::Dtmf << QByteArray("A#");
    }
    void rejectsWhatIsNoCallerId() {
        QFETCH(ClipStandard, standard);
        QFETCH(QByteArray, bytes);
        ReceivedMessage message = fsk(bytes);
        message.standard = standard;
        QVERIFY(!parseCallerId(message));
    }

    // Messages that are caller identifications but not sound: read as far as they go, not intact.
    void flagsMalformedFields_data() {
        QTest::addColumn<ClipStandard>("standard");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("number");
        QByteArray longer = withNumber("0532");
        longer[1] = char(longer[1] + 4);
        QTest::newRow("length beyond the end") << ClipStandard::EtsiFsk << longer << "0532";
        transmit::ClipFields named;
        named.dateTime = "03141530";
        named.number = "0532";
        named.name = "AB";
        QByteArray overrun = transmit::multipleDataMessage(named);
        overrun[19] = 9; // the name's length
        QTest::newRow("field beyond the end") << ClipStandard::EtsiFsk << overrun << "0532";
        QTest::newRow("letters in the number")
            << ClipStandard::EtsiFsk << withNumber("05X2") << "05X2";
        QByteArray letteredDate = withNumber("0532");
        letteredDate[4] = 'x';
        QTest::newRow("letters in the date") << ClipStandard::EtsiFsk << letteredDate << "0532";
        QTest::newRow("DTMF odd absence code") << ClipStandard::Dtmf << QByteArray("B77C") << "";
        QTest::newRow("DTMF empty number") << ClipStandard::Dtmf << QByteArray("AB00C") << "";
    }
    void flagsMalformedFields() {
        QFETCH(ClipStandard, standard);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, number);
        ReceivedMessage message = fsk(bytes);
        message.standard = standard;
        const auto id = parseCallerId(message);
        QVERIFY(id);
        QVERIFY(!id->intact);
        QCOMPARE(id->number, number);
    }

    // Eight digits that make no date: the message is sound and the call is shown, undated.
    void acceptsDigitsThatAreNoDate_data() {
        QTest::addColumn<QByteArray>("bytes");
        transmit::ClipFields fields;
        fields.number = "05321234567";
        for (const char* digits : {"00000000", "13011200", "02300000", "03142460"}) {
            fields.dateTime = digits;
            QTest::newRow(digits) << transmit::multipleDataMessage(fields);
        }
        QTest::newRow("single data, zeros")
            << transmit::singleDataMessage("00000000", "05321234567");
    }
    void acceptsDigitsThatAreNoDate() {
        QFETCH(QByteArray, bytes);
        ReceivedMessage message = fsk(bytes);
        message.standard = ClipStandard::BellFsk;
        const auto id = parseCallerId(message);
        QVERIFY(id);
        QVERIFY(id->intact);
        QCOMPARE(id->standard, ClipStandard::BellFsk);
        QCOMPARE(id->number, QStringLiteral("05321234567"));
        const QDateTime received(QDate(2026, 3, 4), QTime(5, 6));
        QCOMPARE(callertext::dateTime(*id, received, received), QStringLiteral("04.03.2026 05:06"));
        QVERIFY(!callertext::otherText(*id).contains(QStringLiteral("Sağlama")));
    }

    void showsDeviceTextAsPlainCharacters() {
        transmit::ClipFields fields;
        fields.number = "0532";
        fields.name = "A\x01Y\xdd\n";
        const auto id = parseCallerId(fsk(transmit::multipleDataMessage(fields)));
        QVERIFY(id);
        QCOMPARE(id->name, QStringLiteral("A?Yİ?")); // 0xDD is İ in Windows-1254
    }

    // Readings as the receivers offer them: which message they read, where on the line, by
    // whom. Messages lie 4000 samples apart unless a row says otherwise.
    void choosesOneCallPerMessage_data() {
        QTest::addColumn<QList<Reading>>("readings");
        QTest::addColumn<bool>("reportBroken");
        QTest::addColumn<QStringList>("calls");
        using Readings = QList<Reading>;
        const int second = 4000; // where a second message begins
        QTest::newRow("agreeing receivers")
            << Readings{{"111", true}, {"111", true}, {"111", true, true}} << false
            << QStringList{"111"};
        QTest::newRow("majority wins")
            << Readings{{"111", true}, {"711", true}, {"111", true}} << false << QStringList{"111"};
        QTest::newRow("intact beats broken")
            << Readings{{"191", false}, {"111", true}} << true << QStringList{"111"};
        QTest::newRow("broken alone, rejected")
            << Readings{{"191", false}} << false << QStringList{};
        QTest::newRow("broken alone, reported")
            << Readings{{"191", false}} << true << QStringList{"191"};
        QTest::newRow("second opinion where ours are broken")
            << Readings{{"191", false}, {"111", true, true}} << true << QStringList{"111"};
        QTest::newRow("second opinion alone")
            << Readings{{"111", true, true}} << false << QStringList{"111"};
        QTest::newRow("ours win over a second opinion")
            << Readings{{"111", true}, {"711", true, true}, {"711", true, true}} << false
            << QStringList{"111"};
        QTest::newRow("two messages in one burst") << Readings{{"111", true},
                                                               {"222", true, false, second},
                                                               {"111", true, true},
                                                               {"222", true, true, second}}
                                                   << false << QStringList{"111", "222"};
        QTest::newRow("two messages, the second read by spandsp alone")
            << Readings{{"111", true}, {"292", false, false, second}, {"222", true, true, second}}
            << true << QStringList{"111", "222"};
        // A receiver that missed the gap reads both messages as one broken one.
        Reading across{"191", false, false, 0, second + 2400};
        QTest::newRow("a broken reading across two messages")
            << Readings{{"111", true}, across, {"222", true, false, second}} << true
            << QStringList{"111", "222"};
        // A receiver lost the carrier halfway and gave up early.
        Reading halfway{"191", false, false, 0, 1200};
        QTest::newRow("broken early, intact later")
            << Readings{halfway, {"111", true, true}} << true << QStringList{"111"};
        // A receiver ran on through the noise after a message, up to where the next began.
        Reading ranOn{"191", false, false, 2100, second};
        QTest::newRow("a receiver running on into the next message")
            << Readings{{"111", true}, ranOn, {"222", true, false, second}} << true
            << QStringList{"111", "222"};
        // Framed and checksum right, a field malformed: the receivers still place it.
        QTest::newRow("a malformed message read twice")
            << Readings{{"191", false, false, 0, second},
                        {"05X2", true, false, second},
                        {"05X2", true, true, second + 1}}
            << true << QStringList{"05X2"};
        QTest::newRow("a straggler after the call")
            << Readings{{"111", true}, {"191", false, false, 1200, 30000}} << true
            << QStringList{"111"};
    }
    void choosesOneCallPerMessage() {
        QFETCH(QList<Reading>, readings);
        QFETCH(bool, reportBroken);
        QFETCH(QStringList, calls);
        // However the receivers' readings come in, and however the stream is cut: the same calls.
        for (const int step : {SampleRate / 50, SampleRate}) {
            for (const bool reversed : {false, true}) {
                QStringList reported;
                MessageArbiter arbiter([&](const CallerId& call) { reported << call.number; });
                arbiter.setReportBroken(reportBroken);
                QList<Reading> offered = readings;
                if (reversed)
                    std::reverse(offered.begin(), offered.end());
                std::sort(offered.begin(), offered.end(),
                          [](const Reading& a, const Reading& b) { return a.end < b.end; });
                int64_t position = 0;
                for (const Reading& reading : offered) {
                    for (; position + step <= reading.end; position += step)
                        arbiter.advanceTo(position);
                    arbiter.offer(reading.message());
                }
                arbiter.advanceTo(position + 10 * SampleRate);
                QCOMPARE(reported, calls);
                arbiter.flush();
                QCOMPARE(reported, calls);
            }
        }
    }

    // A receiver may offer its reading some time after the message ended.
    void waitsForSlowerReceivers() {
        QStringList reported;
        MessageArbiter arbiter([&](const CallerId& call) { reported << call.number; });
        arbiter.offer(Reading{"711"}.message());
        const int64_t late = 2000 + MessageArbiter::ReadingLatency;
        arbiter.advanceTo(late);
        arbiter.offer(Reading{"111"}.message());
        arbiter.offer(Reading{"111"}.message());
        arbiter.advanceTo(late + SampleRate);
        QCOMPARE(reported, QStringList{"111"});
    }

    // The line names the chosen reading's standard; where it cannot tell, the receiver's stands.
    void namesTheStandardByTheLine() {
        QList<ClipStandard> standards;
        std::optional<ClipStandard> told = ClipStandard::BellFsk;
        QList<int64_t> asked;
        MessageArbiter arbiter([&](const CallerId& call) { standards << call.standard; },
                               [&](const ReceivedMessage& m) {
                                   asked << m.startSample;
                                   return told;
                               });
        arbiter.offer(Reading{"111"}.message());
        arbiter.advanceTo(3 * SampleRate);
        told.reset();
        arbiter.offer(Reading{"222", true, false, 3 * SampleRate}.message());
        arbiter.flush();
        QCOMPARE(standards, (QList{ClipStandard::BellFsk, ClipStandard::EtsiFsk}));
        QCOMPARE(asked, (QList<int64_t>{0, 3 * SampleRate})); // once a message, the chosen one
    }

    void separatesBurstsSecondsApart() {
        int calls = 0;
        MessageArbiter arbiter([&](const CallerId&) { ++calls; });
        arbiter.offer(Reading{"111", true, false, 0}.message());
        arbiter.advanceTo(SampleRate);
        arbiter.offer(Reading{"111", true, false, 3 * SampleRate}.message());
        arbiter.flush();
        QCOMPARE(calls, 2);
    }

    void phoneNumberText_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("absence");
        QTest::addColumn<QString>("text");
        QTest::newRow("number") << "05321234567" << int(Absence::None) << "05321234567";
        QTest::newRow("withheld") << "" << int(Absence::Private) << "Numara gizli";
        QTest::newRow("unavailable") << "" << int(Absence::Unavailable) << "Numara alınamadı";
    }
    void phoneNumberText() {
        QFETCH(QString, number);
        QFETCH(int, absence);
        QFETCH(QString, text);
        CallerId call;
        call.number = number;
        call.numberAbsence = Absence(absence);
        QCOMPARE(callertext::phoneNumber(call), text);
    }

    void dateTimeText_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("sent"); // MMDDHHMM, or empty for none
        QTest::addColumn<QString>("text");
        const QDateTime newYear(QDate(2026, 1, 1), QTime(0, 10));
        QTest::newRow("this year") << QDateTime(QDate(2026, 6, 15), QTime(12, 0)) << "06151159"
                                   << "15.06.2026 11:59";
        QTest::newRow("sent last year, read after midnight") << newYear << "12312359"
                                                             << "31.12.2025 23:59";
        QTest::newRow("a clock running ahead into next year")
            << QDateTime(QDate(2026, 12, 31), QTime(23, 58)) << "01010001"
            << "01.01.2027 00:01";
        QTest::newRow("15 March received in December: this year's")
            << QDateTime(QDate(2026, 12, 21), QTime(2, 0)) << "03150930"
            << "15.03.2026 09:30";
        QTest::newRow("a day ahead at most: tomorrow")
            << QDateTime(QDate(2026, 6, 15), QTime(12, 0)) << "06161159"
            << "16.06.2026 11:59";
        QTest::newRow("more than a day ahead: last year")
            << QDateTime(QDate(2026, 6, 15), QTime(12, 0)) << "06161201"
            << "16.06.2025 12:01";
        QTest::newRow("29 February, the last leap year")
            << QDateTime(QDate(2027, 12, 30), QTime(9, 0)) << "02291200"
            << "29.02.2024 12:00";
        QTest::newRow("29 February across a century")
            << QDateTime(QDate(2103, 1, 1), QTime(9, 0)) << "02291200"
            << "29.02.2096 12:00";
        QTest::newRow("no date: reception time")
            << QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)) << ""
            << "04.03.2026 05:06";
    }
    void dateTimeText() {
        QFETCH(QDateTime, now);
        QFETCH(QString, sent);
        QFETCH(QString, text);
        CallerId call;
        if (!sent.isEmpty())
            call.dateTime = ClipDateTime{sent.mid(0, 2).toInt(), sent.mid(2, 2).toInt(),
                                         sent.mid(4, 2).toInt(), sent.mid(6, 2).toInt()};
        QCOMPARE(callertext::dateTime(call, now, now), text);
    }

    void otherText() {
        CallerId call;
        call.intact = true;
        call.name = QStringLiteral("AYŞE");
        call.calledNumber = QStringLiteral("2125550000");
        QCOMPARE(callertext::otherText(call), QStringLiteral("AYŞE; Aranan: 2125550000"));
        call.name.clear();
        call.nameAbsence = Absence::Private;
        call.calledNumber.clear();
        call.intact = false;
        QCOMPARE(callertext::otherText(call), QStringLiteral("İsim gizli; Sağlama hatası"));
    }

    void eventArguments() {
        CallerId call;
        call.intact = true;
        call.number = QStringLiteral("05321234567");
        call.name = QStringLiteral("AHMET");
        call.dateTime = ClipDateTime{3, 14, 15, 30};
        const QDateTime now(QDate(2026, 3, 14), QTime(15, 31));
        QCOMPARE(callertext::eventArguments(QStringLiteral("SN1"), 3, call, now, now),
                 (QStringList{"SN1", "3", "05321234567", "14.03.2026 15:30", "AHMET"}));
    }
};

QTEST_GUILESS_MAIN(LineAudioMessagesTest)
#include "tst_lineaudio_messages.moc"
