#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

// The text behind a TGridView: header captions and rows of plain-text cells, addressed by column
// index in the order the columns were added. The model's own columns are in the order they are
// shown, so that whatever reads the model (a screen reader) meets them as the eye does. Inside an
// update bracket cell changes are stored without notifying the view; the outermost end of the
// bracket announces them all at once.
class GridCellModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridCellModel(QObject* parent = nullptr);

    // Adds a column to the collection, shown at position shownAt (0 for the leftmost).
    void appendColumn(const QString& caption, int shownAt);
    // Where the column of the collection index is shown, and which column is shown at a place.
    int shownPosition(int column) const;
    int columnShownAt(int position) const;

    void appendRows(int count);
    void removeRow(int row);
    void removeAllRows();

    QString cellText(int column, int row) const;
    void setCellText(int column, int row, const QString& text);

    void beginUpdate();
    void endUpdate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void checkRow(int row) const;
    void checkCell(int column, int row) const;

    QStringList m_captions;
    // Collection indexes in the order the columns are shown.
    QList<int> m_shown;
    QList<QStringList> m_rows;
    int m_updateDepth = 0;
    bool m_changedInUpdate = false;
};
