#pragma once

#include <QAccessibleWidget>

class QGroupBox;

// A group box as a screen reader meets it: a grouping named by its caption, whose children are
// the controls it shows. A control that is never shown (the panel's default-text holder) is not
// among them.
class GroupBoxAccessible : public QAccessibleWidget {
public:
    explicit GroupBoxAccessible(QGroupBox* box);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // Installs the accessibility factory for every group box, once.
    static void install();

private:
    QList<QWidget*> shownChildren() const;
};
