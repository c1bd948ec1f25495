#pragma once

#include <QProgressBar>

// A signal meter. It takes any position: one above its maximum draws full, one below its minimum
// draws empty (QProgressBar alone would ignore such a value and keep showing the old one).
class TProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent = nullptr);

    void setPosition(int position);
    int position() const { return m_position; }

private:
    int m_position = 0;
};
