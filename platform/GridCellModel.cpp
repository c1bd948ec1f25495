#include "platform/GridCellModel.h"

#include "platform/Exceptions.h"

#include <algorithm>

GridCellModel::GridCellModel(QObject* parent)
    : QAbstractTableModel(parent) {}

void GridCellModel::appendColumn(const QString& caption, int shownAt) {
    const int position = std::clamp(shownAt, 0, int(m_shown.size()));
    beginInsertColumns({}, position, position);
    m_shown.insert(position, int(m_captions.size()));
    m_captions.append(caption);
    for (QStringList& cells : m_rows)
        cells.append(QString());
    endInsertColumns();
}

int GridCellModel::shownPosition(int column) const {
    return int(m_shown.indexOf(column));
}

int GridCellModel::columnShownAt(int position) const {
    return m_shown.value(position, -1);
}

void GridCellModel::appendRows(int count) {
    if (count <= 0)
        return;
    const int first = m_rows.size();
    beginInsertRows({}, first, first + count - 1);
    for (int i = 0; i < count; ++i)
        m_rows.append(QStringList(m_captions.size(), QString()));
    endInsertRows();
}

void GridCellModel::removeRow(int row) {
    checkRow(row);
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void GridCellModel::removeAllRows() {
    if (m_rows.isEmpty())
        return;
    beginRemoveRows({}, 0, m_rows.size() - 1);
    m_rows.clear();
    endRemoveRows();
}

QString GridCellModel::cellText(int column, int row) const {
    checkCell(column, row);
    return m_rows[row][column];
}

void GridCellModel::setCellText(int column, int row, const QString& text) {
    checkCell(column, row);
    m_rows[row][column] = text;
    if (m_updateDepth > 0) {
        m_changedInUpdate = true;
        return;
    }
    const QModelIndex cell = index(row, shownPosition(column));
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void GridCellModel::beginUpdate() {
    ++m_updateDepth;
}

void GridCellModel::endUpdate() {
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth > 0 || !m_changedInUpdate)
        return;
    m_changedInUpdate = false;
    // Rows may have come and gone inside the bracket, so the whole table is announced; the view
    // only marks itself for its next paint.
    if (!m_rows.isEmpty() && !m_captions.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, m_captions.size() - 1),
                         {Qt::DisplayRole});
}

int GridCellModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GridCellModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_captions.size());
}

QVariant GridCellModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::DisplayRole)
        return m_rows[index.row()][m_shown[index.column()]];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

QVariant GridCellModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_captions.size())
        return m_captions[m_shown[section]];
    return {};
}

Qt::ItemFlags GridCellModel::flags(const QModelIndex& index) const {
    // Shown only: never editable, never selected.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void GridCellModel::checkRow(int row) const {
    if (row < 0 || row >= m_rows.size())
        throw Exception(QStringLiteral("Grid row index out of bounds (%1)").arg(row));
}

void GridCellModel::checkCell(int column, int row) const {
    if (column < 0 || column >= m_captions.size())
        throw Exception(QStringLiteral("Grid column index out of bounds (%1)").arg(column));
    checkRow(row);
}
