#pragma once

#include <QProxyStyle>

class QGroupBox;

// Draws a group box's frame as an etched line through the middle of its caption, as the window
// designs expect: their controls are placed from the box's top edge, and below a frame that runs
// under the caption (as Qt's Fusion style draws it) the top row would touch the frame.
class CaptionOnFrameStyle : public QProxyStyle {
    Q_OBJECT
public:
    CaptionOnFrameStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;

    // Gives the box this style (one shared instance).
    static void apply(QGroupBox& box);
};
