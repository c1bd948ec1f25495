#pragma once

#include <QHeaderView>

// A horizontal header whose captions are cut with an ellipsis when wider than their section
// (QHeaderView on its own clips them).
class ElidingHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit ElidingHeaderView(QWidget* parent = nullptr);

    // The caption as the section paints it at its present width.
    QString shownCaption(int logicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    // The grid fixes its header's height and its sections' widths, so no size is ever taken from
    // a caption. QHeaderView measures every caption in bold (as it draws a highlighted section,
    // which the grid never shows), loading a bold face before the window's first frame; a section
    // reports the size it has instead.
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
