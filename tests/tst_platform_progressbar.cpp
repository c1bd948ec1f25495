#include "platform/TProgressBar.h"

#include <QtTest>

// A signal meter takes any level: outside its range it draws full or empty, never the old value.
class ProgressBarTest : public QObject {
    Q_OBJECT
private slots:
    void drawsAnyPosition_data();
    void drawsAnyPosition();
};

void ProgressBarTest::drawsAnyPosition_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("drawn");
    QTest::newRow("inside") << 12 << 12;
    QTest::newRow("maximum") << 30 << 30;
    QTest::newRow("above the maximum draws full") << 45 << 30;
    QTest::newRow("below the minimum draws empty") << -3 << 0;
}

void ProgressBarTest::drawsAnyPosition() {
    QFETCH(int, position);
    QFETCH(int, drawn);
    TProgressBar bar;
    bar.setRange(0, 30);
    bar.setPosition(17);
    bar.setPosition(position);
    QCOMPARE(bar.position(), position);
    QCOMPARE(bar.value(), drawn);
}

QTEST_MAIN(ProgressBarTest)
#include "tst_platform_progressbar.moc"
