#include "platform/FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace firstframe {

namespace {

constexpr int LatestMs = 250;

class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget& window, std::function<void()> step)
        : QObject(&window)
        , m_window(window)
        , m_step(std::move(step)) {
        window.installEventFilter(this);
        QTimer::singleShot(LatestMs, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Paint) {
            m_window.removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [this] { run(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void run() {
        if (m_done)
            return;
        m_done = true;
        m_window.removeEventFilter(this);
        deleteLater();
        // Held here: a step that ends the window takes this watch along with it.
        const std::function<void()> step = std::move(m_step);
        step();
    }

    QWidget& m_window;
    std::function<void()> m_step;
    bool m_done = false;
};

} // namespace

void afterFirstFrame(QWidget& window, std::function<void()> step) {
    new FirstFrameWatch(window, std::move(step));
}

} // namespace firstframe
