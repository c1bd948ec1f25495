#include "platform/Application.h"

#include "platform/DesktopSession.h"
#include "platform/DispatchGuard.h"
#include "platform/FontconfigLoad.h"
#include "platform/IconRead.h"
#include "platform/StartupErrorBox.h"
#include "platform/VisibleText.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace application {

namespace {

// Ends the message loop once the main window has been closed (and not merely minimised), or
// destroyed. Secondary windows play no part: they are hidden on close and never end the program.
class MainWindowWatch : public QObject {
public:
    explicit MainWindowWatch(QWidget* mainWindow)
        : m_mainWindow(mainWindow) {
        mainWindow->installEventFilter(this);
        connect(mainWindow, &QObject::destroyed, this, [] { QCoreApplication::exit(0); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_mainWindow && event->type() == QEvent::Close) {
            // The close event is still on its way to the window; look once it has been handled.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_mainWindow && !m_mainWindow->isVisible())
                        QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_mainWindow;
};

// A terminal, or a test, sees the error on stderr.
void printError(const QString& title, const Exception& error) {
    std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(),
                 withVisibleNul(error.message()).toLocal8Bit().constData());
    std::fflush(stderr);
}

void reportStartupError(const QString& title, const Exception& error) {
    printError(title, error);
    // Under offscreen nobody could see the box, let alone close it.
    if (QGuiApplication::platformName() != u"offscreen")
        startupErrorBox(title, error.message())->exec();
}

// The running program's windows, for adoptWindow.
Windows* runningWindows = nullptr;

void destroyInReverseOrder(Windows& windows) {
    while (!windows.empty())
        windows.pop_back();
}

} // namespace

int run(int& argc, char** argv, const QString& title, const std::function<Windows()>& createWindows,
        const QString& iconFile) {
    try {
        const QString missing = desktopsession::preparePlatform();
        if (!missing.isEmpty())
            throw Exception(missing);
        // The program takes no arguments: Qt's own options (-reverse, -style, ...) must not act.
        int programNameOnly = std::min(argc, 1);
        std::optional<desktopsession::DisplayConnectionSettings> connectionSettings(std::in_place);
        QApplication app(programNameOnly, argv);
        connectionSettings.reset();
        // The first window needs fontconfig for its fonts and the accessibility bridge, which its
        // first text sets up (a session-bus connection and a few calls on it). Neither needs the
        // other: fontconfig loads on a thread while the bridge is set up here. Not while the
        // display opens: Qt changes the environment then (it takes DESKTOP_STARTUP_ID out), and
        // fontconfig reads the environment as it loads.
        FontconfigLoad fontconfig;
        // The icon's images are read on a thread of their own meanwhile.
        std::optional<IconRead> icon;
        if (!iconFile.isEmpty())
            icon.emplace(iconFile);
        QAccessible::isActive();
        // Qt's texts need no font either.
        desktopsession::translateQt(app);
        if (icon)
            QApplication::setWindowIcon(icon->icon());
        fontconfig.wait();
        // The application name is the title; it also names the windows' class. The display name
        // is left unset: Qt would add it to every window's title bar.
        QApplication::setApplicationName(title);
        QGuiApplication::setDesktopFileName(QStringLiteral("callerid-test"));
        QApplication::setQuitOnLastWindowClosed(false);

        Windows windows;
        try {
            windows = createWindows();
            if (windows.empty() || !windows.front())
                throw Exception(QStringLiteral("No main window was created"));
        } catch (...) {
            destroyInReverseOrder(windows);
            reportStartupError(title, dispatch::currentError());
            return 1;
        }

        QWidget* mainWindow = windows.front().get();
        MainWindowWatch watch(mainWindow);
        runningWindows = &windows;
        mainWindow->show();
        QApplication::exec();
        destroyInReverseOrder(windows);
        runningWindows = nullptr;
        return 0;
    } catch (...) {
        runningWindows = nullptr;
        // Nothing may leave here as an exception; what got this far is reported as it stands.
        printError(title, dispatch::currentError());
        return 1;
    }
}

void adoptWindow(std::unique_ptr<QWidget> window) {
    if (!runningWindows)
        throw Exception(QStringLiteral("No program is running to take the window"));
    runningWindows->push_back(std::move(window));
}

} // namespace application
