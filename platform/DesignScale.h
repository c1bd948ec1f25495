#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

// Layout values are design values at 114 pixels per inch; this scales places, sizes and font
// heights from them to the screen.
namespace designscale {

constexpr int DesignPixelsPerInch = 114;

// The factor in force: the primary screen's logical dots per inch over 114, unless set.
double factor();
// Tests pin the factor (1.0 keeps design values as they are).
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
