#include "platform/GroupBoxAccessible.h"

#include <QGroupBox>

namespace {

QAccessibleInterface* createForGroupBox(const QString& className, QObject* object) {
    if (className != u"QGroupBox")
        return nullptr;
    auto* box = qobject_cast<QGroupBox*>(object);
    return box ? new GroupBoxAccessible(box) : nullptr;
}

} // namespace

GroupBoxAccessible::GroupBoxAccessible(QGroupBox* box)
    : QAccessibleWidget(box, QAccessible::Grouping) {}

QString GroupBoxAccessible::text(QAccessible::Text t) const {
    const QString own = QAccessibleWidget::text(t);
    if (t != QAccessible::Name || !own.isEmpty())
        return own;
    return static_cast<const QGroupBox*>(widget())->title().trimmed();
}

QList<QWidget*> GroupBoxAccessible::shownChildren() const {
    QList<QWidget*> shown;
    for (QObject* object : widget()->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && !child->isHidden())
            shown.append(child);
    }
    return shown;
}

int GroupBoxAccessible::childCount() const {
    return int(shownChildren().size());
}

QAccessibleInterface* GroupBoxAccessible::child(int index) const {
    const QList<QWidget*> shown = shownChildren();
    if (index < 0 || index >= shown.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(shown.at(index));
}

int GroupBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child)
        return -1;
    return int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
}

void GroupBoxAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(createForGroupBox);
        return true;
    }();
    Q_UNUSED(installed);
}
