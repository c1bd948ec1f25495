#include "platform/TLabel.h"

#include "platform/TLabelAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

TLabel::TLabel(const QString& caption, QWidget* parent, bool autoSize)
    : QLabel(parent)
    , m_autoSize(autoSize) {
    TLabelAccessible::install();
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setCaption(caption);
}

void TLabel::setCaption(const QString& caption) {
    const bool changed = caption != text();
    setText(caption);
    if (m_autoSize)
        resize(sizeHint());
    // QLabel tells screen readers of a new text only while it has no accessible name; a named
    // caption is announced with its text (TLabelAccessible), so it changes too. The same text
    // again is no change: the status labels are set every poll.
    if (changed && !accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TLabel::keyPressEvent(QKeyEvent* event) {
    const bool menuKey = event->key() == Qt::Key_Menu;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) {
        QLabel::keyPressEvent(event);
        return;
    }
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, rect().center(),
                           mapToGlobal(rect().center()));
    QApplication::sendEvent(this, &menu);
}

void TLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.backgroundColor = palette().color(backgroundRole());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}
