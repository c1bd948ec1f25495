#pragma once

#include <QProxyStyle>

// The application's style: the platform's own, with what the window designs and the keyboard
// need of it.
// - A group box's frame is an etched line through the middle of its caption: the designs place
//   their controls from the box's top edge, and below a frame that runs under the caption (as
//   Qt's Fusion style draws it) the top row would touch the frame.
// - Alt reaches the menu bar, as the desktop's convention has it, and the menu bar item the
//   keyboard is on is highlighted (Fusion highlights an item only while its menu is open, so
//   after Alt alone nothing showed where the keyboard was).
// - A framed control with the keyboard focus (the message panel, the grid) shows it by its frame.
// - The menu bar's overflow button, shown only when its items do not fit, has the style's icon,
//   read when the button is first drawn rather than when the menu bar is built.
class DesktopStyle : public QProxyStyle {
    Q_OBJECT
public:
    DesktopStyle();

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Makes it the application's style, once.
    static void install();
};
