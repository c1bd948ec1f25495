#include "FirstShowQuit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

FirstShowQuit::FirstShowQuit(Predicate isWatched, QObject* parent)
    : QObject(parent)
    , m_isWatched(isWatched) {}

bool FirstShowQuit::eventFilter(QObject* watched, QEvent* event) {
    if (!m_seen && event->type() == QEvent::Show && m_isWatched(watched)) {
        m_seen = true;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
}
