#include "platform/DesignScale.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <optional>

namespace designscale {

namespace {

std::optional<double>& pinned() {
    static std::optional<double> value;
    return value;
}

QString substitute(const QString& face) {
    // No metric match for these exists here; Liberation Sans is the nearest face.
    if (face == u"MS Sans Serif" || face == u"Default")
        return QStringLiteral("Liberation Sans");
    if (face == u"Arial")
        return QStringLiteral("Liberation Sans");
    if (face == u"Arial Narrow")
        return QStringLiteral("Liberation Sans Narrow");
    return face;
}

double screenDotsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : DesignPixelsPerInch;
}

} // namespace

QFont windowFontFor(double dotsPerInch) {
    QFont font(substitute(QStringLiteral("MS Sans Serif")));
    font.setPixelSize(std::max(1, int(std::lround(11 * dotsPerInch / DesignPixelsPerInch))));
    return font;
}

double factorFor(double dotsPerInch) {
    return double(QFontMetrics(windowFontFor(dotsPerInch)).height()) / DesignTextHeight;
}

QFont windowFont() {
    return windowFontFor(pinned() ? *pinned() * DesignPixelsPerInch : screenDotsPerInch());
}

double factor() {
    if (pinned())
        return *pinned();
    // Measured once per screen resolution: every place and size asks for it.
    static double measuredFor = 0;
    static double measured = 1.0;
    const double dotsPerInch = screenDotsPerInch();
    if (dotsPerInch != measuredFor) {
        measured = factorFor(dotsPerInch);
        measuredFor = dotsPerInch;
    }
    return measured;
}

void setFactor(double value) {
    pinned() = value;
}

int scaled(int designValue) {
    return static_cast<int>(std::lround(designValue * factor()));
}

// Edges are scaled rather than sizes, so that controls that touch at design scale still touch.
QRect scaled(const QRect& r) {
    const int left = scaled(r.x());
    const int top = scaled(r.y());
    return {left, top, scaled(r.x() + r.width()) - left, scaled(r.y() + r.height()) - top};
}

QSize scaled(const QSize& s) {
    return {scaled(s.width()), scaled(s.height())};
}

QFont designFont(const QString& face, int height, int style) {
    QFont font(substitute(face));
    font.setBold(style & Bold);
    font.setItalic(style & Italic);
    if (height < 0) {
        font.setPixelSize(std::max(1, scaled(-height)));
    } else if (height > 0) {
        // A positive height is the cell height, internal leading included.
        const int cell = std::max(1, scaled(height));
        font.setPixelSize(cell);
        const int measured = QFontMetrics(font).height();
        font.setPixelSize(std::max(1, cell * cell / std::max(1, measured)));
    }
    return font;
}

} // namespace designscale
