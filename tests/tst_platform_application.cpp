/*
 * Runs application::run from start to end, several times in one process, and checks its exit code,
 * its output on stderr, the names it sets and the order in which windows are destroyed. Each test
 * passes a callback that builds the windows. run calls it when the application object exists, so
 * the callback is also where a test reads application state and starts zero timers that act once
 * the loop turns. Windows report their own destruction into a list that belongs to the test.
 */
#include "fixtures/StderrCapture.h"
#include "platform/Application.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStyle>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <stdexcept>

// Lets a data column hold a function, so that each start-up row can bring its own throw statement.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

const QString Title = QStringLiteral("Caller ID Test");

// Qt keeps using argc and argv for as long as the application object lives, so they are static and
// not locals of this call.
int runApplication(const std::function<application::Windows()>& createWindows) {
    static char name[] = "tst_platform_application";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    return application::run(argc, argv, Title, createWindows);
}

// One window that ends the loop as soon as it is shown.
application::Windows quittingWindow() {
    // The timer fires only when the loop is running. Calling exit directly here would have no
    // effect, because the loop has not started.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    application::Windows windows;
    windows.push_back(std::make_unique<QWidget>());
    return windows;
}

// The widget adds its name to the list when it is destroyed, so the list must outlive it. The name
// is copied into the connection because the reference may be gone by then.
std::unique_ptr<QWidget> window(const QString& name, QStringList& destroyed) {
    auto widget = std::make_unique<QWidget>();
    widget->setObjectName(name);
    widget->setWindowTitle(name);
    QObject::connect(widget.get(), &QObject::destroyed,
                     [&destroyed, name] { destroyed.append(name); });
    return widget;
}

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT
private slots:
    void startUpFailureExitsWithOne_data();
    void startUpFailureExitsWithOne();
    void closingTheMainWindowEndsTheProgram();
    void windowsBuiltWhileRunningGoFirst();
    void qtOptionsDoNotAct();
    void qtTextsAreTurkish();
    void noDisplayExitsWithOne();
};

void ApplicationTest::startUpFailureExitsWithOne_data() {
    QTest::addColumn<std::function<void()>>("failure");
    QTest::addColumn<QString>("message");
    QTest::newRow("control not registered") << std::function<void()>([] {
        throw EControlError(QStringLiteral("Class not registered: CALLERID_DEVICE=bogus"));
    }) << "Class not registered: CALLERID_DEVICE=bogus";
    QTest::newRow("std::exception")
        << std::function<void()>([] { throw std::runtime_error("script.txt:3: unknown verb"); })
        << "script.txt:3: unknown verb";
    // An int carries no message, so the fixed text has to stand in for it.
    QTest::newRow("anything else") << std::function<void()>([] { throw 7; }) << "Unknown error";
    // The NUL is expected as the visible symbol U+2400, and the b after it must still be printed:
    // the message may not end at the NUL.
    QTest::newRow("a NUL, whole on stderr") << std::function<void()>([] {
        throw EControlError(QStringLiteral("s.txt:1: unknown verb 'a") + QChar(u'\0') + "b'");
    }) << "s.txt:1: unknown verb 'a\u2400b'";
    // The prefix plus 1048576 letters, long enough to show output that is cut at a buffer's size.
    const QString megabyte = QStringLiteral("0\tmodel\t") + QString(1 << 20, u'x');
    QTest::newRow("a megabyte, whole on stderr")
        << std::function<void()>([megabyte] { throw EControlError(megabyte); }) << megabyte;
}

// The callback builds Form1 and then throws, so run never receives the list. The error must become
// exit code 1 and a message on stderr instead of leaving run.
void ApplicationTest::startUpFailureExitsWithOne() {
    QFETCH(std::function<void()>, failure);
    QFETCH(QString, message);
    QStringList destroyed;
    StderrCapture capture;
    const int code = runApplication([&] {
        application::Windows windows;
        windows.push_back(window(QStringLiteral("Form1"), destroyed));
        failure();
        return windows;
    });
    const QString printed = QString::fromLocal8Bit(capture.text());
    QCOMPARE(code, 1);
    QVERIFY2(printed.contains(message), qPrintable(printed));
    // What was built before the error is gone again.
    QCOMPARE(destroyed, QStringList{"Form1"});
}

// Closes a secondary window first and the main window later, and checks that only the second ends
// the loop. Names are read inside the callback, while the application exists.
void ApplicationTest::closingTheMainWindowEndsTheProgram() {
    QStringList destroyed;
    QString applicationName;
    QString displayName;
    QString desktopFileName;
    bool mainShown = false;
    bool runningAfterSecondaryClosed = false;
    bool stuck = false;
    const int code = runApplication([&] {
        // Should closing the main window not end the loop, this ends it so the test fails
        // instead of hanging.
        QTimer::singleShot(30000, [&stuck] {
            stuck = true;
            QCoreApplication::exit();
        });
        applicationName = QCoreApplication::applicationName();
        displayName = QGuiApplication::applicationDisplayName();
        desktopFileName = QGuiApplication::desktopFileName();
        application::Windows windows;
        windows.push_back(window(QStringLiteral("Form1"), destroyed));
        windows.push_back(window(QStringLiteral("Form2"), destroyed));
        windows.push_back(window(QStringLiteral("HelpForm"), destroyed));
        QWidget* main = windows[0].get();
        QWidget* guide = windows[1].get();
        QWidget* help = windows[2].get();
        // The widgets are captured as plain pointers. They stay valid when the list is handed to
        // run, since moving a unique_ptr does not move the widget.
        QTimer::singleShot(0, [=, &mainShown, &runningAfterSecondaryClosed] {
            mainShown = main->isVisible();
            // Closing a secondary window leaves the program running.
            guide->show();
            guide->close();
            // Set from a second timer so that the loop has to turn once more after the guide was
            // closed; had closing it ended the program, the flag would stay false.
            QTimer::singleShot(0, [=, &runningAfterSecondaryClosed] {
                runningAfterSecondaryClosed = true;
                // The main window goes while another window is still open.
                guide->show();
                help->show();
                main->close();
            });
        });
        return windows;
    });
    QVERIFY(!stuck);
    QCOMPARE(code, 0);
    QCOMPARE(applicationName, Title);
    QCOMPARE(displayName, Title);
    QCOMPARE(desktopFileName, QStringLiteral("callerid-test"));
    QVERIFY(mainShown);
    QVERIFY(runningAfterSecondaryClosed);
    // Windows go in the reverse of the order in which they were listed, the main window last.
    QCOMPARE(destroyed, (QStringList{"HelpForm", "Form2", "Form1"}));
}

void ApplicationTest::windowsBuiltWhileRunningGoFirst() {
    QStringList destroyed;
    // A window can be adopted only while the program runs; the same call is tried again after the
    // run.
    QVERIFY_THROWS_EXCEPTION(Exception, application::adoptWindow(nullptr));
    const int code = runApplication([&] {
        application::Windows windows;
        windows.push_back(window(QStringLiteral("Form1"), destroyed));
        windows.push_back(window(QStringLiteral("Form2"), destroyed));
        QTimer::singleShot(0, [&destroyed] {
            // Adopted windows join behind those from the callback. With destruction from the back,
            // Form3 goes first and Form1 last.
            application::adoptWindow(window(QStringLiteral("HelpForm"), destroyed));
            application::adoptWindow(window(QStringLiteral("Form3"), destroyed));
            QCoreApplication::exit(0);
        });
        return windows;
    });
    QCOMPARE(code, 0);
    QCOMPARE(destroyed, (QStringList{"Form3", "HelpForm", "Form2", "Form1"}));
    // Once the program has ended, nothing takes a window.
    QVERIFY_THROWS_EXCEPTION(Exception, application::adoptWindow(nullptr));
}

// Passes options that a QApplication would normally act on, -reverse and -style, and checks that
// neither changes the program.
void ApplicationTest::qtOptionsDoNotAct() {
    static char name[] = "tst_platform_application";
    static char reverse[] = "-reverse";
    static char style[] = "-style";
    static char windowsStyle[] = "windows";
    static char* argv[] = {name, reverse, style, windowsStyle, nullptr};
    int argc = 4;
    // Starts as the opposite of the expected value, so the comparison cannot pass unless the
    // callback has run.
    Qt::LayoutDirection direction = Qt::RightToLeft;
    QString styleName;
    const int code = application::run(argc, argv, Title, [&] {
        direction = QGuiApplication::layoutDirection();
        styleName = QApplication::style()->name();
        return quittingWindow();
    });
    QCOMPARE(code, 0);
    QCOMPARE(direction, Qt::LeftToRight);
    QVERIFY2(styleName != u"windows", qPrintable(styleName));
}

void ApplicationTest::qtTextsAreTurkish() {
    // Whatever the locale: the interface is Turkish throughout.
    const QLocale before;
    // An English default locale makes sure that the Turkish texts do not come from the settings of
    // the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QString ok;
    QString selectAll;
    runApplication([&] {
        // Asked for inside the callback, with the contexts and source texts that Qt's own dialogs
        // and menus use.
        ok = QCoreApplication::translate("QPlatformTheme", "OK");
        selectAll = QCoreApplication::translate("QWidgetTextControl", "Select All");
        return quittingWindow();
    });
    // Put back before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the locale changed for the next test.
    QLocale::setDefault(before);
    QCOMPARE(ok, QStringLiteral("Tamam"));
    QCOMPARE(selectAll, QStringLiteral("Tümünü Seç"));
}

// Removes the variables that name a platform or display, so the program cannot open a window. It
// must stop with code 1 before the callback is called, and say why.
void ApplicationTest::noDisplayExitsWithOne() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    bool created = false;
    StderrCapture capture;
    const int code = runApplication([&] {
        created = true;
        return quittingWindow();
    });
    // The environment is restored before the checks for the same reason: a failing check returns,
    // and later tests need the platform.
    qputenv("QT_QPA_PLATFORM", platform);
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    if (!wayland.isEmpty())
        qputenv("WAYLAND_DISPLAY", wayland);
    const QString printed = QString::fromLocal8Bit(capture.text());
    QCOMPARE(code, 1);
    QVERIFY(!created);
    QVERIFY2(printed.contains(u"DISPLAY is not set"), qPrintable(printed));
}

// run creates the application object itself and Qt allows one at a time, so the test program must
// not make its own.
QTEST_APPLESS_MAIN(ApplicationTest)
#include "tst_platform_application.moc"
