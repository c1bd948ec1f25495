#include "platform/OuterGeometry.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

OuterGeometry::OuterGeometry(QWidget& window)
    : QObject(&window)
    , m_window(window) {}

QRect OuterGeometry::outer() const {
    return m_window.frameGeometry();
}

QMargins OuterGeometry::frame() const {
    const QRect inner = m_window.geometry();
    const QRect outer = m_window.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void OuterGeometry::setOuter(const QRect& outer) {
    place([this, outer] { applyOuter(outer); });
}

void OuterGeometry::centreOn(const QRect& screen) {
    place([this, screen] { applyCentre(screen); });
}

void OuterGeometry::place(const std::function<void()>& placement) {
    placement();
    m_untilFramed = nullptr;
    // A window that has no native window yet is placed by its own showing, after which the
    // frame comes from the window manager; only a placement made in between needs repeating.
    QWindow* handle = m_window.windowHandle();
    if (handle && frame().isNull()) {
        m_untilFramed = placement;
        handle->installEventFilter(this);
    }
}

void OuterGeometry::applyOuter(const QRect& outer) {
    const QMargins f = frame();
    m_window.move(outer.topLeft());
    m_window.resize(outer.width() - f.left() - f.right(), outer.height() - f.top() - f.bottom());
}

void OuterGeometry::applyCentre(const QRect& screen) {
    const QSize size = outer().size();
    m_window.move(screen.left() + std::max(0, (screen.width() - size.width()) / 2),
                  screen.top() + std::max(0, (screen.height() - size.height()) / 2));
}

bool OuterGeometry::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool geometryNews =
        type == QEvent::Move || type == QEvent::Resize || type == QEvent::Expose;
    if (m_untilFramed && watched == m_window.windowHandle() && geometryNews && !frame().isNull()) {
        // The frame has arrived: place again, once the window has taken in the frame's news.
        QMetaObject::invokeMethod(this, std::exchange(m_untilFramed, nullptr),
                                  Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
