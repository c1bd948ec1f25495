#include "platform/TLabelAccessible.h"

#include "platform/TLabel.h"
#include "platform/VisibleText.h"

namespace {

QAccessibleInterface* createForTLabel(const QString& className, QObject* object) {
    if (className != QLatin1String(TLabel::staticMetaObject.className()))
        return nullptr;
    auto* label = qobject_cast<TLabel*>(object);
    return label ? new TLabelAccessible(label) : nullptr;
}

} // namespace

TLabelAccessible::TLabelAccessible(TLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText) {}

QString TLabelAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name)
        return QAccessibleWidget::text(t);
    const auto* label = static_cast<const TLabel*>(widget());
    const QString name = label->accessibleName();
    const QString caption = withVisibleNul(label->caption());
    if (caption.isEmpty())
        return name;
    if (name.isEmpty() || caption.startsWith(name))
        return caption;
    return name + QStringLiteral(": ") + caption;
}

void TLabelAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(createForTLabel);
        return true;
    }();
    Q_UNUSED(installed);
}
