#pragma once

#include "platform/TTextualColumn.h"

#include <QList>
#include <QString>
#include <QTableView>

class ElidingHeaderView;
class GridCellModel;

// A report grid of text columns. Cells are addressed by column index in the order the columns
// were added, whatever their display position. Captions and cells are centred plain text, cut
// with an ellipsis when wider than the column; the columns share the client width in proportion
// to their design widths. The user can neither sort, edit, move nor resize columns.
class TGridView : public QTableView {
    Q_OBJECT
public:
    explicit TGridView(QWidget* parent = nullptr);

    // Appends a column to the collection. It is shown before the first column already placed
    // whose position is greater, else after all of them.
    void addColumn(const TTextualColumn& column);
    int columnCount() const;
    const TTextualColumn& column(int index) const;
    // Where the column of that collection index is shown: the model's and the header's column
    // number, 0 for the leftmost.
    int shownPosition(int column) const;

    int rowCount() const;
    void deleteRow(int row);
    void addRows(int count);
    void clearRows();

    QString cellText(int column, int row) const;
    void setCellText(int column, int row, const QString& text);

    // Between these, cell changes neither repaint nor notify; the end marks the grid for its next
    // paint and repaints nothing itself. Brackets nest.
    void beginUpdate();
    void endUpdate();

    ElidingHeaderView* header() const { return m_header; }

protected:
    // Called for resizes of the viewport, so also when the vertical scroll bar comes or goes.
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // Whether text is too wide for the cell at index, so that the cell shows it cut.
    bool isCut(const QModelIndex& index, const QString& text) const;
    // Where a column of that position goes: before the first column shown whose position is
    // greater, else after all of them.
    int shownPositionFor(int position) const;
    void fitColumnWidths();

    GridCellModel* m_model;
    ElidingHeaderView* m_header;
    QList<TTextualColumn> m_columns;
};
