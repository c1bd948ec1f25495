#include "platform/Exceptions.h"
#include "platform/StrToInt.h"

#include <QtTest>

class StrToIntTest : public QObject {
    Q_OBJECT
private slots:
    void convertsValidText_data();
    void convertsValidText();
    void rejectsInvalidText_data();
    void rejectsInvalidText();
};

void StrToIntTest::convertsValidText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("decimal") << "17" << 17;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("leading zeros") << "0007" << 7;
    QTest::newRow("leading blanks") << "   12" << 12;
    QTest::newRow("plus sign") << "+5" << 5;
    QTest::newRow("minus sign") << "-5" << -5;
    QTest::newRow("blanks before the sign") << "  -30" << -30;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << std::numeric_limits<int>::min();
    QTest::newRow("hex after $") << "$1F" << 31;
    QTest::newRow("hex after x") << "x1f" << 31;
    QTest::newRow("hex after X") << "X1F" << 31;
    QTest::newRow("hex after 0x") << "0x1F" << 31;
    QTest::newRow("hex after 0X") << "0XaB" << 171;
    QTest::newRow("hex with a sign") << "-$10" << -16;
    QTest::newRow("hex with blanks and plus") << "  +0x10" << 16;
    QTest::newRow("hex all 32 bits read as signed") << "$FFFFFFFF" << -1;
    QTest::newRow("hex top bit alone") << "$80000000" << std::numeric_limits<int>::min();
    QTest::newRow("hex largest positive") << "$7FFFFFFF" << 2147483647;
    QTest::newRow("hex leading zeros beyond 8 digits") << "$000000001" << 1;
}

void StrToIntTest::convertsValidText() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(StrToInt(text), value);
}

void StrToIntTest::rejectsInvalidText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("letters") << "abc"
                             << "'abc' is not a valid integer value";
    QTest::newRow("empty") << ""
                           << "'' is not a valid integer value";
    QTest::newRow("blanks only") << "   "
                                 << "'   ' is not a valid integer value";
    QTest::newRow("sign alone") << "+"
                                << "'+' is not a valid integer value";
    QTest::newRow("minus alone") << "-"
                                 << "'-' is not a valid integer value";
    QTest::newRow("hex prefix alone") << "$"
                                      << "'$' is not a valid integer value";
    QTest::newRow("0x alone") << "0x"
                              << "'0x' is not a valid integer value";
    QTest::newRow("trailing blank") << "7 "
                                    << "'7 ' is not a valid integer value";
    QTest::newRow("trailing text") << "12ab"
                                   << "'12ab' is not a valid integer value";
    QTest::newRow("two signs") << "+-1"
                               << "'+-1' is not a valid integer value";
    QTest::newRow("blank after the sign") << "- 1"
                                          << "'- 1' is not a valid integer value";
    QTest::newRow("tab is no blank") << "\t1"
                                     << "'\t1' is not a valid integer value";
    QTest::newRow("one past the largest") << "2147483648"
                                          << "'2147483648' is not a valid integer value";
    QTest::newRow("one past the smallest") << "-2147483649"
                                           << "'-2147483649' is not a valid integer value";
    QTest::newRow("far past the largest") << "99999999999999999999"
                                          << "'99999999999999999999' is not a valid integer value";
    QTest::newRow("hex past 32 bits") << "$100000000"
                                      << "'$100000000' is not a valid integer value";
    QTest::newRow("hex digit out of range") << "$1G"
                                            << "'$1G' is not a valid integer value";
    QTest::newRow("decimal point") << "1.5"
                                   << "'1.5' is not a valid integer value";
    QTest::newRow("Arabic-Indic digits") << "١٢"
                                         << "'١٢' is not a valid integer value";
}

void StrToIntTest::rejectsInvalidText() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        StrToInt(text);
        QFAIL("no error raised");
    } catch (const EConvertError& error) {
        QCOMPARE(error.message(), message);
    }
}

QTEST_GUILESS_MAIN(StrToIntTest)
#include "tst_platform_strtoint.moc"
