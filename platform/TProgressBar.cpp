#include "platform/TProgressBar.h"

#include <QStyle>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <cstdlib>

TProgressBar::TProgressBar(QWidget* parent)
    : QProgressBar(parent) {
    setTextVisible(false);
}

void TProgressBar::setPosition(int position) {
    m_position = position;
    const int drawn = std::clamp(position, minimum(), maximum());
    if (drawn == value())
        return;
    if (!changeShows(drawn)) {
        setValue(drawn);
        return;
    }
    // With updates held, QProgressBar's immediate repaint does nothing; letting them go again
    // schedules the ordinary update.
    setUpdatesEnabled(false);
    setValue(drawn);
    setUpdatesEnabled(true);
}

void TProgressBar::paintEvent(QPaintEvent* event) {
    QProgressBar::paintEvent(event);
    m_paintedValue = value();
}

// An end of the range is always drawn; otherwise the bar must move by more than a chunk's width.
bool TProgressBar::changeShows(int value) const {
    if (value == m_paintedValue)
        return false;
    if (value == minimum() || value == maximum())
        return true;
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    const qint64 chunk = style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &option, this);
    const qint64 groove =
        style()->subElementRect(QStyle::SE_ProgressBarGroove, &option, this).width();
    const qint64 steps = qint64(maximum()) - minimum();
    return std::llabs(qint64(value) - m_paintedValue) * groove > chunk * steps;
}

#include "moc_TProgressBar.cpp"
