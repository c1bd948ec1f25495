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
};
