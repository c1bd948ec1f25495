#pragma once

#include <QProgressBar>

// A signal meter. It takes any position: one above its maximum draws full, one below its minimum
// draws empty (QProgressBar alone would ignore such a value and keep showing the old one).
//
// A change is drawn with the window's next paint, together with whatever else changed (the other
// meters, their values), where QProgressBar would paint and flush it at once on its own. What is
// drawn stays QProgressBar's: a change that moves the bar by no more than a chunk waits for the
// next paint.
class TProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent = nullptr);

    void setPosition(int position);
    int position() const { return m_position; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // QProgressBar's rule for a new value: drawn at once, or left for the next paint.
    bool changeShows(int value) const;

    int m_position = 0;
    int m_paintedValue = -1;
};
