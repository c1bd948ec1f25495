// The yardstick: the smallest Qt Widgets program with one window. It quits right after the window's
// first show; with --stay it keeps running (for the idle figures) until it is ended.
#include "FirstShowQuit.h"

#include <QApplication>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.resize(560, 420);
    FirstShowQuit quit([](QObject*) { return true; });
    if (!stay)
        window.installEventFilter(&quit);
    window.show();
    return QApplication::exec();
}
