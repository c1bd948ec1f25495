#include "guides/GuidePlacement.h"

#include "platform/OuterGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace guideplacement {

namespace {

// Qt places windows in its own units, the screen's pixels over its scale factor.
struct ScreenPixels {
    double ratio;
    int toQt(int pixels) const { return int(std::lround(pixels / ratio)); }
    int fromQt(int units) const { return int(std::lround(units * ratio)); }
    QRect toQt(const QRect& r) const {
        return {toQt(r.x()), toQt(r.y()), toQt(r.width()), toQt(r.height())};
    }
};

} // namespace

void place(OuterGeometry& window, int screenHeight, Width width) {
    constexpr int Left = 10;
    constexpr int Top = 10;
    const ScreenPixels pixels{window.window().devicePixelRatioF()};
    const int keptWidth = pixels.fromQt(window.outer().width());
    window.setOuter(pixels.toQt({Left, Top, keptWidth, screenHeight - 200}));
    if (width == Width::FromHeight) {
        // The height as the window took it, not as it was asked for.
        const int height = pixels.fromQt(window.outer().height());
        window.setOuter(pixels.toQt({Left, Top, height * 130 / 100, height}));
    }
    window.window().raise();
}

int primaryScreenHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return int(std::lround(screen->geometry().height() * screen->devicePixelRatio()));
}

} // namespace guideplacement
