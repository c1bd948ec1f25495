#include "platform/AccessibilityReader.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace {

// Goes with the application that owns it.
QPointer<AccessibilityReader> s_reader;

} // namespace

AccessibilityReader::AccessibilityReader()
    : QObject(QCoreApplication::instance()) {}

void AccessibilityReader::install() {
    if (!s_reader)
        s_reader = new AccessibilityReader;
}

int AccessibilityReader::holdMilliseconds() {
    return s_reader ? s_reader->nextHold() : 0;
}

int AccessibilityReader::nextHold() {
    if (!followAccessibility())
        return 0;
    if (!m_sinceQuestion.isValid() || m_sinceQuestion.elapsed() >= ReadingGapMilliseconds) {
        m_sinceHoldBegan.invalidate();
        return 0;
    }
    if (!m_sinceHoldBegan.isValid())
        m_sinceHoldBegan.start();
    if (m_sinceHoldBegan.elapsed() >= LongestHoldMilliseconds) {
        m_sinceHoldBegan.invalidate();
        return 0;
    }
    return ReadingGapMilliseconds - int(m_sinceQuestion.elapsed());
}

// Asked at every slice rather than told by Qt's activation observers: an observer, once
// registered, leaves Qt's own clean-up a list that is already gone when the application object
// outlives main (a static one, torn down by the exit handlers), and the program crashes at exit.
bool AccessibilityReader::followAccessibility() {
    const bool active = QAccessible::isActive();
    if (active == m_watching)
        return active;
    m_watching = active;
    if (active) {
        QCoreApplication::instance()->installEventFilter(this);
    } else {
        QCoreApplication::instance()->removeEventFilter(this);
        m_sinceQuestion.invalidate();
        m_sinceHoldBegan.invalidate();
    }
    return active;
}

bool AccessibilityReader::eventFilter(QObject* watched, QEvent* event) {
    // Qt's accessibility bridge answers each question on the bus as a call queued to its bus
    // object on the GUI thread.
    if (event->type() == QEvent::MetaCall && watched->inherits("QDBusVirtualObject"))
        m_sinceQuestion.start();
    return QObject::eventFilter(watched, event);
}
