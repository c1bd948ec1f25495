#include "guides/StretchedPicture.h"

#include <QPainter>

StretchedPicture::StretchedPicture(const QString& fileName, QWidget* parent)
    : QWidget(parent)
    , m_fileName(fileName) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void StretchedPicture::showEvent(QShowEvent* event) {
    if (m_image.isNull())
        m_image.load(m_fileName);
    QWidget::showEvent(event);
}

void StretchedPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_image);
}
