#include "platform/TimeFormat.h"

#include <QtTest>

// The long time format is built from a locale's parts; what counts is how a time reads with it.
class TimeFormatTest : public QObject {
    Q_OBJECT
private slots:
    void readsLikeTheRegionalSettings_data();
    void readsLikeTheRegionalSettings();
};

void TimeFormatTest::readsLikeTheRegionalSettings_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");

    // Qt 6.4 short formats: tr_TR "HH:mm", es_ES "H:mm", da_DK "HH.mm", en_US "h:mm AP",
    // gu_IN "hh:mm AP", ko_KR "AP h:mm".
    QTest::newRow("24 h, leading zero (Turkish)") << "tr_TR" << QTime(14, 5, 9) << "14:05:09";
    QTest::newRow("24 h, leading zero, morning") << "tr_TR" << QTime(9, 5, 9) << "09:05:09";
    QTest::newRow("24 h, midnight") << "tr_TR" << QTime(0, 0, 0) << "00:00:00";
    QTest::newRow("24 h, no leading zero") << "es_ES" << QTime(9, 5, 9) << "9:05:09";
    QTest::newRow("24 h, other separator") << "da_DK" << QTime(9, 5, 9) << "09.05.09";
    QTest::newRow("24 h despite a designator in the locale")
        << "en_GB" << QTime(14, 5, 9) << "14:05:09";
    QTest::newRow("12 h, designator after") << "en_US" << QTime(14, 5, 9) << "2:05:09 PM";
    QTest::newRow("12 h, morning") << "en_US" << QTime(9, 5, 9) << "9:05:09 AM";
    QTest::newRow("12 h, midnight is 12 AM") << "en_US" << QTime(0, 5, 9) << "12:05:09 AM";
    QTest::newRow("12 h, noon is 12 PM") << "en_US" << QTime(12, 0, 0) << "12:00:00 PM";
    QTest::newRow("12 h, leading zero") << "gu_IN" << QTime(14, 5, 9) << "02:05:09 PM";
    QTest::newRow("12 h, designator as the locale writes it")
        << "en_AU" << QTime(14, 5, 9) << "2:05:09 pm";
    QTest::newRow("12 h, designator before") << "ko_KR" << QTime(14, 5, 9) << "오후 2:05:09";
}

void TimeFormatTest::readsLikeTheRegionalSettings() {
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    QFETCH(QString, text);
    const QLocale region(locale);
    QCOMPARE(region.toString(time, timeformat::longTimeFormat(region)), text);
}

QTEST_GUILESS_MAIN(TimeFormatTest)
#include "tst_platform_timeformat.moc"
