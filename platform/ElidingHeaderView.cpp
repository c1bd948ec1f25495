#include "platform/ElidingHeaderView.h"

#include <QStyle>
#include <QStyleOptionHeaderV2>

ElidingHeaderView::ElidingHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent) {}

QString ElidingHeaderView::shownCaption(int logicalIndex) const {
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    return option.text;
}

QSize ElidingHeaderView::sectionSizeFromContents(int logicalIndex) const {
    return {sectionSize(logicalIndex), height()};
}

void ElidingHeaderView::initStyleOptionForIndex(QStyleOptionHeader* option,
                                                int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // The paint rect is filled in only after this; the section's own rect has the same width,
    // and the style tells how much of it the label may use.
    option->rect =
        QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, option, this);
    option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, label.width());
}
