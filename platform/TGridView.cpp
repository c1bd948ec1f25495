#include "platform/TGridView.h"

#include "platform/DesignScale.h"
#include "platform/ElidingHeaderView.h"
#include "platform/Exceptions.h"
#include "platform/GridCellModel.h"

#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <cmath>

namespace {

constexpr int DesignHeaderHeight = 20;
constexpr int DesignRowHeight = 20;

// Nothing in the grid is selected or acted on, so the cell under the keyboard focus is drawn like
// every other (some styles fill it as if it were selected).
class UnmarkedCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

} // namespace

TGridView::TGridView(QWidget* parent)
    : QTableView(parent)
    , m_model(new GridCellModel(this))
    , m_header(new ElidingHeaderView(this)) {
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new UnmarkedCellDelegate(this));

    m_header->setDefaultAlignment(Qt::AlignCenter);
    m_header->setFixedHeight(designscale::scaled(DesignHeaderHeight));
    m_header->setMinimumSectionSize(0);
    m_header->setSectionResizeMode(QHeaderView::Fixed);
    m_header->setSectionsMovable(false);
    m_header->setSectionsClickable(false);
    m_header->setHighlightSections(false);
    m_header->setSortIndicatorShown(false);
    m_header->setStretchLastSection(false);

    QHeaderView* rows = verticalHeader();
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(designscale::scaled(DesignRowHeight));
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->hide();

    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    // One line per cell, cut with an ellipsis instead of wrapped out of sight.
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Tab moves on to the next control instead of walking the cells.
    setTabKeyNavigation(false);
}

void TGridView::addColumn(const TTextualColumn& column) {
    m_model->appendColumn(column.caption, shownPositionFor(column.position));
    m_columns.append(column);
    fitColumnWidths();
}

int TGridView::columnCount() const {
    return static_cast<int>(m_columns.size());
}

const TTextualColumn& TGridView::column(int index) const {
    if (index < 0 || index >= m_columns.size())
        throw Exception(QStringLiteral("Grid column index out of bounds (%1)").arg(index));
    return m_columns[index];
}

int TGridView::rowCount() const {
    return m_model->rowCount();
}

void TGridView::deleteRow(int row) {
    m_model->removeRow(row);
}

void TGridView::addRows(int count) {
    m_model->appendRows(count);
}

void TGridView::clearRows() {
    m_model->removeAllRows();
}

QString TGridView::cellText(int column, int row) const {
    return m_model->cellText(column, row);
}

void TGridView::setCellText(int column, int row, const QString& text) {
    m_model->setCellText(column, row, text);
}

void TGridView::beginUpdate() {
    m_model->beginUpdate();
}

void TGridView::endUpdate() {
    m_model->endUpdate();
}

void TGridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitColumnWidths();
}

bool TGridView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    // A cell whose text is cut shows the whole text as its tooltip; a cell that shows it all
    // shows none.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.isValid() ? index.data().toString() : QString();
    if (!text.isEmpty() && isCut(index, text))
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
    else
        QToolTip::hideText();
    return true;
}

bool TGridView::isCut(const QModelIndex& index, const QString& text) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    const QVariant cellFont = index.data(Qt::FontRole);
    option.font = cellFont.isValid() ? cellFont.value<QFont>() : font();
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this) + 1;
    return QFontMetrics(option.font).horizontalAdvance(text) > option.rect.width() - 2 * margin;
}

int TGridView::shownPositionFor(int position) const {
    for (int shown = 0; shown < columnCount(); ++shown) {
        if (m_columns[m_model->columnShownAt(shown)].position > position)
            return shown;
    }
    return columnCount();
}

int TGridView::shownPosition(int column) const {
    return m_model->shownPosition(column);
}

void TGridView::fitColumnWidths() {
    long long designTotal = 0;
    for (const TTextualColumn& column : m_columns)
        designTotal += column.width;
    if (designTotal <= 0)
        return;
    // Each right edge lands on its rounded proportional place, so the widths add up exactly.
    const int available = viewport()->width();
    long long designSoFar = 0;
    int edge = 0;
    for (int shown = 0; shown < m_header->count(); ++shown) {
        designSoFar += m_columns[m_model->columnShownAt(shown)].width;
        const int nextEdge = static_cast<int>(
            std::llround(static_cast<double>(available) * designSoFar / designTotal));
        m_header->resizeSection(shown, nextEdge - edge);
        edge = nextEdge;
    }
}
