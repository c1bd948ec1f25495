#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

#include <functional>

class QWidget;

// Places a top-level window by its outer measures, frame and caption included. Qt moves a window
// by its frame but sizes it by its client area, and the frame is only known once the window
// manager has framed the window, which happens after its first showing has begun. A placement made
// while the frame is still unknown is therefore made once more as soon as the frame is known.
class OuterGeometry : public QObject {
public:
    explicit OuterGeometry(QWidget& window);

    QWidget& window() const { return m_window; }
    QRect outer() const;
    // What the frame adds on each side; empty until the window manager has framed the window.
    QMargins frame() const;

    void setOuter(const QRect& outer);
    // Centres the window on the screen, each coordinate at least the screen's own edge.
    void centreOn(const QRect& screen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(const std::function<void()>& placement);
    void applyOuter(const QRect& outer);
    void applyCentre(const QRect& screen);

    QWidget& m_window;
    // The last placement, kept while the frame is unknown.
    std::function<void()> m_untilFramed;
};
