#include "platform/DesktopStyle.h"

#include "platform/DeferredIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

DesktopStyle::DesktopStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

int DesktopStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (hint == SH_MenuBar_AltKeyNavigation)
        return true;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void DesktopStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    if (element == PE_FrameGroupBox) {
        QRect frame = option->rect;
        frame.setTop(option->fontMetrics.height() / 2);
        qDrawShadeRect(painter, frame, option->palette, true, 1, 0);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_Frame && (option->state & State_HasFocus)) {
        painter->save();
        painter->setPen(option->palette.color(QPalette::Highlight));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

void DesktopStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // The menu bar holds the focus only while the keyboard works it; a mouse passing over an item
    // leaves the focus where it was and the item as it was.
    const bool keyboardOnItem = element == CE_MenuBarItem && item &&
                                (item->state & State_Selected) && widget && widget->hasFocus();
    if (!keyboardOnItem) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionMenuItem highlighted = *item;
    highlighted.state |= State_Sunken;
    QProxyStyle::drawControl(element, &highlighted, painter, widget);
}

void DesktopStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box || box->text.isEmpty()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The frame is left out behind the caption, so the line does not run through its text.
    const QRect label = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
    painter->save();
    painter->setClipRegion(QRegion(box->rect).subtracted(label.adjusted(-2, 0, 2, 0)));
    QStyleOptionGroupBox frameOnly = *box;
    frameOnly.subControls &= ~SC_GroupBoxLabel;
    QProxyStyle::drawComplexControl(control, &frameOnly, painter, widget);
    painter->restore();
    QStyleOptionGroupBox labelOnly = *box;
    labelOnly.subControls = SC_GroupBoxLabel;
    QProxyStyle::drawComplexControl(control, &labelOnly, painter, widget);
}

QIcon DesktopStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                 const QWidget* widget) const {
    // Every menu bar asks for this icon as it is built, with no option. Its files are looked up
    // among every image format Qt has, which loads each format's plugin: milliseconds of start-up
    // for a button that shows only when the menu bar's items do not fit.
    if (icon != SP_ToolBarHorizontalExtensionButton || option)
        return QProxyStyle::standardIcon(icon, option, widget);
    return deferredIcon(
        [style = QPointer<const DesktopStyle>(this), widget = QPointer<const QWidget>(widget)] {
            return style ? style->QProxyStyle::standardIcon(SP_ToolBarHorizontalExtensionButton,
                                                            nullptr, widget)
                         : QIcon();
        });
}

void DesktopStyle::install() {
    if (!qobject_cast<DesktopStyle*>(QApplication::style()))
        QApplication::setStyle(new DesktopStyle);
}
