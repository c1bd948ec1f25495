// The bare yardstick: the smallest Qt Widgets program with one window, ended at its first painted
// frame.
#include "FirstPaintExit.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.resize(560, 420);
    FirstPaintExit exit([](QObject*) { return true; });
    window.installEventFilter(&exit);
    window.show();
    return QApplication::exec();
}
