#include "device/lineaudio/CallerIdText.h"
#include "device/modem/ReportParser.h"

#include <QtTest>

using lineaudio::CallerId;

// The modem's report parser: the report styles of the common chipsets, each read into the same
// calls as the line-audio control reads them off a line.
class TestModemReport : public QObject {
    Q_OBJECT

    // A call as one line of text: number, message date, other text, and whether it is sound.
    static QString describe(const CallerId& call) {
        const QString date = call.dateTime ? QStringLiteral("%1.%2 %3:%4")
                                                 .arg(call.dateTime->day, 2, 10, QChar(u'0'))
                                                 .arg(call.dateTime->month, 2, 10, QChar(u'0'))
                                                 .arg(call.dateTime->hour, 2, 10, QChar(u'0'))
                                                 .arg(call.dateTime->minute, 2, 10, QChar(u'0'))
                                           : QStringLiteral("-");
        return QStringList{lineaudio::callertext::phoneNumber(call), date,
                           lineaudio::callertext::otherText(call),
                           call.intact ? QStringLiteral("sound") : QStringLiteral("broken")}
            .join(QStringLiteral(" | "));
    }

    // The unformatted report of a message: its bytes and checksum in hexadecimal.
    static QByteArray unformatted(const QByteArray& message, int checksumError = 0) {
        uint8_t sum = 0;
        for (const char byte : message)
            sum += uint8_t(byte);
        return (message + char(uint8_t(-sum) + checksumError)).toHex().toUpper();
    }

private slots:
    void reports_data() {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QStringList>("calls");
        QByteArray etsi = QByteArray::fromHex("80") + char(0);
        etsi += QByteArray("\x01\x08", 2) + "12211015" + QByteArray("\x02\x0B", 2) + "02125551234" +
                QByteArray("\x07\x04", 2) + "AYSE";
        etsi[1] = char(etsi.size() - 2);
        QByteArray sdmf = QByteArray::fromHex("04") + char(0) + "12211015" + "5551234";
        sdmf[1] = char(sdmf.size() - 2);

        // Rockwell/Conexant (AT#CID=1): spaces around '=', between two rings.
        QTest::newRow("Conexant #CID=1, spaced fields between rings")
            << QList<QByteArray>{"RING",
                                 "DATE = 1221",
                                 "TIME = 1015",
                                 "NMBR = 02125551234",
                                 "NAME = AYSE YILMAZ",
                                 "RING"}
            << QStringList{"02125551234 | 21.12 10:15 | AYSE YILMAZ | sound"};
        // V.253 (AT+VCID=1) without spaces around the "=", ended by the modem falling quiet.
        QTest::newRow("V.253 +VCID=1, no spaces, ends when quiet")
            << QList<QByteArray>{"DATE=1221",   "TIME=1015", "NMBR=05321112233",
                                 "NAME=MEHMET", "",          "<quiet>"}
            << QStringList{"05321112233 | 21.12 10:15 | MEHMET | sound"};
        // Some chipsets put the number first and the date last.
        QTest::newRow("number first, date last")
            << QList<QByteArray>{"NMBR = 03125556677", "NAME = ALI", "DATE = 0305", "TIME = 0930",
                                 "RING"}
            << QStringList{"03125556677 | 05.03 09:30 | ALI | sound"};
        QTest::newRow("withheld number and name")
            << QList<QByteArray>{"DATE = 1221", "TIME = 1015", "NMBR = P", "NAME = P", "RING"}
            << QStringList{"Numara gizli | 21.12 10:15 | İsim gizli | sound"};
        QTest::newRow("unavailable number and name")
            << QList<QByteArray>{"DATE=1221", "TIME=1015", "NMBR=O", "NAME=O", "RING"}
            << QStringList{"Numara alınamadı | 21.12 10:15 | İsim alınamadı | sound"};
        QTest::newRow("number alone") << QList<QByteArray>{"NMBR = 02165554433", "<quiet>"}
                                      << QStringList{"02165554433 | - |  | sound"};
        QTest::newRow("digits that are no date: the reception time")
            << QList<QByteArray>{"DATE = 0000", "TIME = 0000", "NMBR = 02165554433", "RING"}
            << QStringList{"02165554433 | - |  | sound"};
        // The next report's first field ends the one before it.
        QTest::newRow("two reports without a ring between them")
            << QList<QByteArray>{"DATE = 1221", "TIME = 1015", "NMBR = 02125551234",
                                 "DATE = 1221", "TIME = 1016", "NMBR = 05321112233",
                                 "<quiet>"}
            << QStringList{"02125551234 | 21.12 10:15 |  | sound",
                           "05321112233 | 21.12 10:16 |  | sound"};
        // A result code (the answer to a keep-alive) in the middle of a report splits nothing.
        QTest::newRow("result codes and noise inside a report")
            << QList<QByteArray>{"DATE = 1221",        "OK",  "TIME = 1015", "\x01\x02garbage",
                                 "NMBR = 02125551234", "RING"}
            << QStringList{"02125551234 | 21.12 10:15 |  | sound"};
        // MESG carries the parameters the modem did not decode: here the called number.
        QTest::newRow("MESG with a called number")
            << QList<QByteArray>{"DATE = 1221", "TIME = 1015", "NMBR = 02125551234",
                                 "MESG = 030431323334", "RING"}
            << QStringList{"02125551234 | 21.12 10:15 | Aranan: 1234 | sound"};
        QTest::newRow("MESG that is no hexadecimal")
            << QList<QByteArray>{"NMBR = 02125551234", "MESG = 03XY", "RING"}
            << QStringList{"02125551234 | - | Sağlama hatası | broken"};
        QTest::newRow("number with bytes that are no digits")
            << QList<QByteArray>{"NMBR = 0212\x07\xff"
                                 "555",
                                 "RING"}
            << QStringList{"0212?ÿ555 | - | Sağlama hatası | broken"};
        QTest::newRow("a name longer than any message holds")
            << QList<QByteArray>{"NMBR = 02125551234", "NAME = " + QByteArray(300, 'A'), "RING"}
            << QStringList{"02125551234 | - | Sağlama hatası | broken"};
        QTest::newRow("no number: no caller identified")
            << QList<QByteArray>{"DATE = 1221", "TIME = 1015", "NAME = AYSE", "RING"}
            << QStringList{};
        QTest::newRow("rings and result codes alone")
            << QList<QByteArray>{"RING", "OK", "RING", "NO CARRIER", "<quiet>"} << QStringList{};
        // Unformatted reports (AT+VCID=2, AT#CID=2): the message in hexadecimal.
        QTest::newRow("unformatted multiple-data message")
            << QList<QByteArray>{"RING", unformatted(etsi), "RING"}
            << QStringList{"02125551234 | 21.12 10:15 | AYSE | sound"};
        QTest::newRow("unformatted single-data message (Bell)")
            << QList<QByteArray>{unformatted(sdmf)}
            << QStringList{"5551234 | 21.12 10:15 |  | sound"};
        QTest::newRow("unformatted message that fails its checksum")
            << QList<QByteArray>{unformatted(etsi, 1)}
            << QStringList{"02125551234 | 21.12 10:15 | AYSE; Sağlama hatası | broken"};
        QTest::newRow("unformatted message cut short")
            << QList<QByteArray>{unformatted(etsi).left(20)} << QStringList{};
        QTest::newRow("an unformatted report ends the formatted one before it")
            << QList<QByteArray>{"NMBR = 05551234567", unformatted(sdmf)}
            << QStringList{"05551234567 | - |  | sound", "5551234 | 21.12 10:15 |  | sound"};
    }
    void reports() {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QStringList, calls);
        modem::ReportParser parser;
        QStringList read;
        for (const QByteArray& line : lines)
            for (const CallerId& call : line == "<quiet>" ? parser.finish() : parser.takeLine(line))
                read << describe(call);
        QCOMPARE(read, calls);
        QVERIFY(!parser.pending() || !lines.contains("<quiet>"));
    }
};

QTEST_GUILESS_MAIN(TestModemReport)
#include "tst_modem_report.moc"
