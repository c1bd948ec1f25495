#include "guides/SecondaryWindows.h"
#include "guides/TForm2.h"
#include "guides/TForm3.h"
#include "guides/THelpForm.h"
#include "platform/Application.h"

#include <QPointer>
#include <QTimer>
#include <QtTest>

// The guides and the help window: built when first asked for, once, and gone with the program.
class SecondaryWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void builtOnFirstUseAndGoneWithTheProgram();
};

void SecondaryWindowsTest::builtOnFirstUseAndGoneWithTheProgram() {
    static char name[] = "tst_secondarywindows";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    bool builtAtStart = true;
    bool builtOnce = false;
    QPointer<QWidget> guide;
    QPointer<QWidget> help;
    bool mainAliveWhenGuideWent = false;
    QPointer<QWidget> main;
    const int code = application::run(argc, argv, QStringLiteral("Caller ID Test"), [&] {
        application::Windows windows;
        windows.push_back(std::make_unique<QWidget>());
        main = windows.front().get();
        QTimer::singleShot(0, [&] {
            builtAtStart = Form2 || Form3 || HelpForm;
            guide = &secondarywindows::connectionGuide();
            help = &secondarywindows::help();
            builtOnce = &secondarywindows::connectionGuide() == guide && Form2 == guide &&
                        HelpForm == help && !Form3;
            QObject::connect(guide, &QObject::destroyed,
                             [&] { mainAliveWhenGuideWent = !main.isNull(); });
            QCoreApplication::exit(0);
        });
        return windows;
    });
    QCOMPARE(code, 0);
    QVERIFY(!builtAtStart);
    QVERIFY(builtOnce);
    QVERIFY(guide.isNull());
    QVERIFY(help.isNull());
    QVERIFY(mainAliveWhenGuideWent);
    QVERIFY(!Form2 && !Form3 && !HelpForm);
}

QTEST_APPLESS_MAIN(SecondaryWindowsTest)
#include "tst_secondarywindows.moc"
