#include "platform/TLabel.h"

#include "platform/TLabelAccessible.h"

#include <QAccessible>

TLabel::TLabel(const QString& caption, QWidget* parent, bool autoSize)
    : QLabel(parent)
    , m_autoSize(autoSize) {
    TLabelAccessible::install();
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setCaption(caption);
}

void TLabel::setCaption(const QString& caption) {
    setText(caption);
    if (m_autoSize)
        resize(sizeHint());
    // QLabel tells screen readers of a new text only while it has no accessible name; a named
    // caption is announced with its text (TLabelAccessible), so it changes too.
    if (!accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}
