#include "platform/TLabel.h"

TLabel::TLabel(const QString& caption, QWidget* parent, bool autoSize)
    : QLabel(parent)
    , m_autoSize(autoSize) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setCaption(caption);
}

void TLabel::setCaption(const QString& caption) {
    setText(caption);
    if (m_autoSize)
        resize(sizeHint());
}
