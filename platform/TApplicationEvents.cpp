#include "platform/TApplicationEvents.h"

#include "platform/DispatchGuard.h"
#include "platform/TimeFormat.h"

#include <QCoreApplication>
#include <QEvent>

TApplicationEvents::TApplicationEvents(QObject* parent)
    : QObject(parent) {
    dispatch::setExceptionEvent([this](const Exception& error) {
        if (OnException)
            OnException(this, error);
    });
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

TApplicationEvents::~TApplicationEvents() {
    dispatch::setExceptionEvent({});
}

bool TApplicationEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
        timeformat::reload();
    return QObject::eventFilter(watched, event);
}

#include "moc_TApplicationEvents.cpp"
