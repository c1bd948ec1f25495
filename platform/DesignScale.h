#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

// Layout values are design values at 114 pixels per inch; this scales places, sizes and font
// heights from them to the screen.
namespace designscale {

constexpr int DesignPixelsPerInch = 114;

constexpr int DesignTextHeight = 13;

// The window font ("MS Sans Serif", height -11, in the face that stands in for it) rescaled from
// 114 pixels per inch to dotsPerInch.
QFont windowFontFor(double dotsPerInch);
// The factor for a screen of dotsPerInch: the text height of windowFontFor over 13, so that text
// in the face actually used fits the controls designed around it.
double factorFor(double dotsPerInch);

// The window font and the factor in force: for the primary screen's logical dots per inch, unless
// the factor is set.
QFont windowFont();
double factor();
// Tests pin the factor (1.0 keeps design values as they are); the window font then has the design
// height times the factor.
void setFactor(double factor);

int scaled(int designValue);
QRect scaled(const QRect& designRect);
QSize scaled(const QSize& designSize);

enum FontStyle { Regular = 0, Bold = 1, Italic = 2 };

// A font from its design face and height. A negative height is the character height in pixels
// without internal leading, as a window design gives it. Faces with no metric match on this system
// ("MS Sans Serif", "Default") are substituted by a Liberation face.
QFont designFont(const QString& face, int height, int style = Regular);

} // namespace designscale
