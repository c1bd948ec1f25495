#include "fixtures/StderrCapture.h"
#include "platform/Application.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <stdexcept>

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

const QString Title = QStringLiteral("Caller ID Test");

int runApplication(const std::function<application::Windows()>& createWindows) {
    static char name[] = "tst_platform_application";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    return application::run(argc, argv, Title, createWindows);
}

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
    QTest::newRow("anything else") << std::function<void()>([] { throw 7; }) << "Unknown error";
    QTest::newRow("a NUL, whole on stderr") << std::function<void()>([] {
        throw EControlError(QStringLiteral("s.txt:1: unknown verb 'a") + QChar(u'\0') + "b'");
    }) << "s.txt:1: unknown verb 'a\u2400b'";
    const QString megabyte = QStringLiteral("0\tmodel\t") + QString(1 << 20, u'x');
    QTest::newRow("a megabyte, whole on stderr")
        << std::function<void()>([megabyte] { throw EControlError(megabyte); }) << megabyte;
}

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
        QTimer::singleShot(0, [=, &mainShown, &runningAfterSecondaryClosed] {
            mainShown = main->isVisible();
            // Closing a secondary window leaves the program running.
            guide->show();
            guide->close();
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
    QCOMPARE(destroyed, (QStringList{"HelpForm", "Form2", "Form1"}));
}

QTEST_APPLESS_MAIN(ApplicationTest)
#include "tst_platform_application.moc"
