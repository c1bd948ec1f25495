// Drives the call log's handler COUNT times (first argument, default 100000) on a main window that
// is never shown, with the tone and the balloon going to sinks that do nothing. The benchmark
// script times whole runs with different counts and takes calls per second from the difference.
#include "app/TForm1.h"
#include "monitor/CallCounter.h"
#include "platform/Beep.h"
#include "platform/TCoolTrayIcon.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    beep::setSink([](int, int) {});
    TCoolTrayIcon::setBalloonSink([](const TCoolTrayIcon::BalloonRequest&) {});
    CallCounter = 0;
    TForm1 form;
    const QString deviceId = QStringLiteral("CL4-278811");
    const QString dateTime = QStringLiteral("20.12.2026 22:24");
    const QStringList numbers = {QStringLiteral("0533 692 89 60"), QStringLiteral("02125550101"),
                                 QStringLiteral("05321234567"), QStringLiteral("03124440000")};
    for (long i = 0; i < count; ++i)
        form.Orvex1CallerID(&form, deviceId, QString::number(i % 4 + 1), numbers[i % 4], dateTime,
                            QString());
    return CallCounter == count ? 0 : 1;
}
