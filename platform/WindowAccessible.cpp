#include "platform/WindowAccessible.h"

#include "platform/TrayBalloon.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace windowaccessible {

namespace {

// Asked for each class of an object from the most derived up: QWidget comes last, after every
// Qt class that has an interface of its own (QMainWindow, QDialog, ...).
QAccessibleInterface* createForWindow(const QString& className, QObject* object) {
    if (className != u"QWidget" && className != u"QFrame")
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow())
        return nullptr;
    if (qobject_cast<TrayBalloon*>(widget))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    if (className != u"QWidget")
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(createForWindow);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace windowaccessible
