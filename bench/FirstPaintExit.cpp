#include "FirstPaintExit.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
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

// Waits until the X server has handled every request sent so far, the frame's among them. Not
// QGuiApplication::sync(), which goes on to run the event loop and would count whatever a program
// queued for after its first frame.
void waitForDisplayServer() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void exitOnScreen() {
    waitForDisplayServer();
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
