#include "guides/StretchedPicture.h"

#include <QPainter>

StretchedPicture::StretchedPicture(const QString& fileName, QWidget* parent)
    : QWidget(parent)
    , m_image(fileName) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void StretchedPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_image);
}
