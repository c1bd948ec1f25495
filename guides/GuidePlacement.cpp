#include "guides/GuidePlacement.h"

#include "platform/OuterGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace guideplacement {

void place(OuterGeometry& window, int screenHeight, Width width) {
    constexpr int Left = 10;
    constexpr int Top = 10;
    window.setOuter({Left, Top, window.outer().width(), screenHeight - 200});
    if (width == Width::FromHeight) {
        // The height as the window took it, not as it was asked for.
        const int height = window.outer().height();
        window.setOuter({Left, Top, height * 130 / 100, height});
    }
    window.window().raise();
}

int primaryScreenHeight() {
    return QGuiApplication::primaryScreen()->geometry().height();
}

} // namespace guideplacement
