#include "platform/TCoolTrayIcon.h"
#include "platform/TrayBalloon.h"

#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QtTest>

Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

class TrayTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { TCoolTrayIcon::setBalloonSink({}); }
    void balloonRequestIsCutAndTimed_data();
    void balloonRequestIsCutAndTimed();
    void emptyBodyOnlyRemovesTheBalloon();
    void balloonShowsPlainText();
    void balloonReplacesTheOneShown();
    void preparedBalloonStaysHiddenUntilANotice();
    void menuOpensOnTheRightButtonOnly_data();
    void menuOpensOnTheRightButtonOnly();
    void iconHasNoTooltip();
    void iconIsMadeWhenFirstShown();
};

void TrayTest::balloonRequestIsCutAndTimed_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QString>("shownBody");
    QTest::addColumn<int>("milliseconds");

    const QString t63(63, u'T');
    const QString b255(255, u'5');
    QTest::newRow("a call") << "Çağrı: 7"
                            << "02125550123" << 10 << "Çağrı: 7"
                            << "02125550123" << 10000;
    QTest::newRow("title of 63 kept") << t63 << "x" << 1 << t63 << "x" << 1000;
    QTest::newRow("title of 64 cut") << t63 + u'!' << "x" << 1 << t63 << "x" << 1000;
    QTest::newRow("body of 255 kept") << "t" << b255 << 2 << "t" << b255 << 2000;
    QTest::newRow("body of 300 cut") << "t" << b255 + QString(45, u'!') << 2 << "t" << b255 << 2000;
    QTest::newRow("markup stays literal") << "<b>Çağrı</b>"
                                          << "<i>Bob</i> &amp;" << 10 << "<b>Çağrı</b>"
                                          << "<i>Bob</i> &amp;" << 10000;
}

void TrayTest::balloonRequestIsCutAndTimed() {
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(int, seconds);
    QFETCH(QString, shownTitle);
    QFETCH(QString, shownBody);
    QFETCH(int, milliseconds);
    QList<TCoolTrayIcon::BalloonRequest> requests;
    TCoolTrayIcon::setBalloonSink([&](const auto& request) { requests.append(request); });
    TCoolTrayIcon tray;
    QVERIFY(tray.ShowBalloonHint(title, body, TCoolTrayIcon::bitInfo, seconds));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].title, shownTitle);
    QCOMPARE(requests[0].body, shownBody);
    QCOMPARE(requests[0].icon, TCoolTrayIcon::bitInfo);
    QCOMPARE(requests[0].milliseconds, milliseconds);
}

void TrayTest::emptyBodyOnlyRemovesTheBalloon() {
    QList<TCoolTrayIcon::BalloonRequest> requests;
    TCoolTrayIcon::setBalloonSink([&](const auto& request) { requests.append(request); });
    TCoolTrayIcon tray;
    QVERIFY(
        !tray.ShowBalloonHint(QStringLiteral("Çağrı: 8"), QString(), TCoolTrayIcon::bitInfo, 10));
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests[0].body.isEmpty());
}

void TrayTest::balloonShowsPlainText() {
    TrayBalloon balloon;
    balloon.showNotice(QIcon(), QStringLiteral("<b>Çağrı: 1</b>"), QStringLiteral("<i>Bob</i>"),
                       10000, QRect());
    QVERIFY(balloon.isVisible());
    QCOMPARE(balloon.title(), QStringLiteral("<b>Çağrı: 1</b>"));
    QCOMPARE(balloon.body(), QStringLiteral("<i>Bob</i>"));
    const QList<QLabel*> labels = balloon.findChildren<QLabel*>();
    for (const QLabel* label : labels)
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(balloon.timeout(), 10000);
}

void TrayTest::balloonReplacesTheOneShown() {
    TrayBalloon balloon;
    balloon.showNotice(QIcon(), QStringLiteral("Çağrı: 1"), QStringLiteral("111"), 10000, QRect());
    balloon.showNotice(QIcon(), QStringLiteral("Çağrı: 2"), QStringLiteral("222"), 5000, QRect());
    QVERIFY(balloon.isVisible());
    QCOMPARE(balloon.title(), QStringLiteral("Çağrı: 2"));
    QCOMPARE(balloon.body(), QStringLiteral("222"));
    QCOMPARE(balloon.timeout(), 5000);
    QTest::mouseClick(&balloon, Qt::LeftButton);
    QVERIFY(!balloon.isVisible());
}

void TrayTest::preparedBalloonStaysHiddenUntilANotice() {
    TrayBalloon balloon;
    balloon.prepare(QIcon());
    QVERIFY(balloon.testAttribute(Qt::WA_WState_Created));
    QVERIFY(!balloon.isVisible());
    balloon.showNotice(QIcon(), QStringLiteral("Çağrı: 1"), QStringLiteral("111"), 10000, QRect());
    QVERIFY(balloon.isVisible());
    QCOMPARE(balloon.body(), QStringLiteral("111"));
}

void TrayTest::menuOpensOnTheRightButtonOnly_data() {
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("opens");
    QTest::newRow("right button") << QSystemTrayIcon::Context << true;
    QTest::newRow("left click") << QSystemTrayIcon::Trigger << false;
    QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << false;
    QTest::newRow("middle button") << QSystemTrayIcon::MiddleClick << false;
}

void TrayTest::menuOpensOnTheRightButtonOnly() {
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(bool, opens);
    TCoolTrayIcon tray;
    QMenu menu;
    menu.addAction(QStringLiteral("Listeyi sil"));
    menu.addAction(QStringLiteral("Çıkış"));
    tray.setPopupMenu(&menu);
    tray.setIconVisible(true);
    auto* icon = tray.findChild<QSystemTrayIcon*>();
    QVERIFY(icon);
    // Qt is not given the menu, so no tray can open it on a button of its own choosing.
    QVERIFY(!icon->contextMenu());
    emit icon->activated(reason);
    QCOMPARE(menu.isVisible(), opens);
}

void TrayTest::iconHasNoTooltip() {
    TCoolTrayIcon tray;
    tray.setIconVisible(true);
    auto* icon = tray.findChild<QSystemTrayIcon*>();
    QVERIFY(icon);
    QVERIFY(icon->toolTip().isEmpty());
}

// Until then nothing is asked of the desktop; the picture given before is the one shown.
void TrayTest::iconIsMadeWhenFirstShown() {
    TCoolTrayIcon tray;
    QPixmap picture(16, 16);
    picture.fill(Qt::yellow);
    tray.setIcon(QIcon(picture));
    tray.setIconVisible(false);
    QVERIFY(!tray.findChild<QSystemTrayIcon*>());
    QVERIFY(!tray.isIconVisible());
    tray.setIconVisible(true);
    auto* icon = tray.findChild<QSystemTrayIcon*>();
    QVERIFY(icon);
    QVERIFY(tray.isIconVisible());
    QCOMPARE(icon->icon().pixmap(16).toImage(), picture.toImage());
}

QTEST_MAIN(TrayTest)
#include "tst_platform_tray.moc"
