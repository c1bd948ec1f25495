#pragma once

#include <QElapsedTimer>
#include <QObject>

// Notices an assistive tool (a screen reader) reading the program over the accessibility bus, so
// that a burst of device events can wait while it reads. A reader asks one question at a time;
// behind a slice of events each question would wait a whole slice, and between two questions the
// grid would change under it (the cells it was given gone before it reads them).
// Only while accessibility is active can a reader ask; meanwhile the application's events are not
// watched at all, so that the program's every event does not pass through the watch for nothing.
class AccessibilityReader : public QObject {
    Q_OBJECT
public:
    // A reader that asked within this long is still reading: its next question is on its way
    // (a reader on a busy machine may take a few milliseconds between two).
    static constexpr int ReadingGapMilliseconds = 20;
    // A burst waits this long at most in one go, so that a reader that never stops cannot hold
    // it for ever. Reading the whole window takes some 300 questions, 0.2 s on an idle machine
    // and several times that on a busy one; the window paints and answers all the while.
    static constexpr int LongestHoldMilliseconds = 2000;

    // Starts watching, once for the application; later calls change nothing.
    static void install();
    // How long the next slice of a burst should wait for the reader: 0 when none is reading or
    // the burst has waited its longest.
    static int holdMilliseconds();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AccessibilityReader();
    int nextHold();
    // Watches the application's events while accessibility is active; true while it is.
    bool followAccessibility();

    QElapsedTimer m_sinceQuestion;
    QElapsedTimer m_sinceHoldBegan;
    bool m_watching = false;
};
