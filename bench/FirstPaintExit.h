#pragma once

#include <QObject>

// Ends the process at the first painted frame of a window that `isWatched` picks. Qt paints a
// window and flushes its backing store in one pass of the event loop, so an exit queued from the
// window's first paint event runs after that flush; an X round trip then waits until the display
// server has taken the frame. The process ends with _exit: its time is start to a frame on
// the screen, without the program's tear-down. Before it ends it prints its resident memory at
// that moment on stderr ("first-paint-rss-kib: N"). Every start-up benchmark stops this way, so
// their times end at the same point.
class FirstPaintExit : public QObject {
public:
    using Predicate = bool (*)(QObject* object);
    explicit FirstPaintExit(Predicate isWatched, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Predicate m_isWatched;
    bool m_seen = false;
};
