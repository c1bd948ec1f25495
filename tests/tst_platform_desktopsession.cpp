#include "platform/DesktopSession.h"

#include <QtTest>

using desktopsession::Session;

Q_DECLARE_METATYPE(Session)

class DesktopSessionTest : public QObject {
    Q_OBJECT
private slots:
    void choosesThePlatform_data();
    void choosesThePlatform();
};

void DesktopSessionTest::choosesThePlatform_data() {
    QTest::addColumn<Session>("session");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("missing");
    QTest::newRow("X11 session") << Session{{}, ":0", {}, "x11"} << "" << false;
    QTest::newRow("Wayland with XWayland")
        << Session{{}, ":1", "wayland-0", "wayland"} << "xcb" << false;
    QTest::newRow("Wayland session type alone")
        << Session{{}, ":1", {}, "wayland"} << "xcb" << false;
    QTest::newRow("Wayland without X") << Session{{}, {}, "wayland-0", "wayland"} << "" << false;
    QTest::newRow("platform asked for")
        << Session{"wayland", ":1", "wayland-0", "wayland"} << "" << false;
    QTest::newRow("offscreen needs no display") << Session{"offscreen", {}, {}, {}} << "" << false;
    QTest::newRow("no display at all") << Session{{}, {}, {}, "tty"} << "" << true;
    QTest::newRow("xcb asked for, no DISPLAY") << Session{"xcb", {}, {}, {}} << "" << true;
    QTest::newRow("xcb with options, no DISPLAY")
        << Session{"xcb:nograb", {}, {}, {}} << "" << true;
}

void DesktopSessionTest::choosesThePlatform() {
    QFETCH(Session, session);
    QFETCH(QString, platform);
    QFETCH(bool, missing);
    const desktopsession::PlatformChoice choice = desktopsession::choosePlatform(session);
    QCOMPARE(choice.platform, platform);
    QCOMPARE(!choice.missing.isEmpty(), missing);
    if (missing)
        QVERIFY2(choice.missing.contains(u"DISPLAY"), qPrintable(choice.missing));
}

QTEST_GUILESS_MAIN(DesktopSessionTest)
#include "tst_platform_desktopsession.moc"
