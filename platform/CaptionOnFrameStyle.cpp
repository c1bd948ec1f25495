#include "platform/CaptionOnFrameStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

CaptionOnFrameStyle::CaptionOnFrameStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void CaptionOnFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                        QPainter* painter, const QWidget* widget) const {
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    QRect frame = option->rect;
    frame.setTop(option->fontMetrics.height() / 2);
    qDrawShadeRect(painter, frame, option->palette, true, 1, 0);
}

void CaptionOnFrameStyle::drawComplexControl(ComplexControl control,
                                             const QStyleOptionComplex* option, QPainter* painter,
                                             const QWidget* widget) const {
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

void CaptionOnFrameStyle::apply(QGroupBox& box) {
    static CaptionOnFrameStyle* const style = [] {
        auto* shared = new CaptionOnFrameStyle;
        shared->setParent(qApp);
        return shared;
    }();
    box.setStyle(style);
}
