// The desktop yardstick: what an ordinary small Qt program shows at start, a main window with a
// menu bar, a few lines of text, a status bar and a tray icon, ended at its first painted frame.
#include "FirstPaintExit.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Comparison window"));
    window.resize(560, 420);
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Open"));
    file->addAction(QStringLiteral("&Save"));
    file->addSeparator();
    file->addAction(QStringLiteral("&Quit"), &app, &QCoreApplication::quit);
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
    auto* text = new QLabel(QStringLiteral("Line 1: no call yet\nLine 2: no call yet\n"
                                           "Line 3: no call yet\nLine 4: no call yet"));
    text->setMargin(12);
    window.setCentralWidget(text);
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    QSystemTrayIcon tray(window.style()->standardIcon(QStyle::SP_ComputerIcon));
    tray.setToolTip(window.windowTitle());
    tray.show();
    FirstPaintExit exit([](QObject*) { return true; });
    window.installEventFilter(&exit);
    window.show();
    return QApplication::exec();
}
