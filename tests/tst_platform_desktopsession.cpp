#include "platform/DesktopSession.h"

#include <QtTest>

using desktopsession::Session;

Q_DECLARE_METATYPE(Session)

class DesktopSessionTest : public QObject {
    Q_OBJECT
private slots:
    void choosesThePlatform_data();
    void choosesThePlatform();
    void displaySettingsLastWhileConnecting_data();
    void displaySettingsLastWhileConnecting();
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

// Paints without shared memory while the connection opens, and leaves the process's environment
// as it found it: unset for the processes it starts, or the user's own value.
void DesktopSessionTest::displaySettingsLastWhileConnecting_data() {
    QTest::addColumn<QByteArray>("userValue");
    QTest::addColumn<QByteArray>("whileConnecting");
    QTest::newRow("not set by the user") << QByteArray() << QByteArray("1");
    QTest::newRow("set by the user") << QByteArray("0") << QByteArray("0");
}

void DesktopSessionTest::displaySettingsLastWhileConnecting() {
    QFETCH(QByteArray, userValue);
    QFETCH(QByteArray, whileConnecting);
    const char* const name = "QT_XCB_NO_MITSHM";
    if (userValue.isNull())
        qunsetenv(name);
    else
        qputenv(name, userValue);
    {
        const desktopsession::DisplayConnectionSettings settings;
        QCOMPARE(qgetenv(name), whileConnecting);
    }
    QCOMPARE(qEnvironmentVariableIsSet(name), !userValue.isNull());
    QCOMPARE(qgetenv(name), userValue);
    qunsetenv(name);
}

QTEST_GUILESS_MAIN(DesktopSessionTest)
#include "tst_platform_desktopsession.moc"
