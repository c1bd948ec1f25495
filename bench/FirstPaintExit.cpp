#include "FirstPaintExit.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

QByteArray residentKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "unknown";
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front();
    return "unknown";
}

void exitOnScreen() {
    QGuiApplication::sync();
    std::fprintf(stderr, "first-paint-rss-kib: %s\n", residentKib().constData());
    std::fflush(stderr);
    _exit(0);
}

} // namespace

FirstPaintExit::FirstPaintExit(Predicate isWatched, QObject* parent)
    : QObject(parent)
    , m_isWatched(isWatched) {}

bool FirstPaintExit::eventFilter(QObject* watched, QEvent* event) {
    if (!m_seen && event->type() == QEvent::Paint && m_isWatched(watched)) {
        m_seen = true;
        QTimer::singleShot(0, &exitOnScreen);
    }
    return QObject::eventFilter(watched, event);
}
