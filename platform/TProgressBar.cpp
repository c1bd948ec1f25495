#include "platform/TProgressBar.h"

#include <algorithm>

TProgressBar::TProgressBar(QWidget* parent)
    : QProgressBar(parent) {
    setTextVisible(false);
}

void TProgressBar::setPosition(int position) {
    m_position = position;
    setValue(std::clamp(position, minimum(), maximum()));
}

#include "moc_TProgressBar.cpp"
