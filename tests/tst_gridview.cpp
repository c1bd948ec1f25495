/*
 * Checks TGridView through its public calls, its Qt model and header, and pictures of what it
 * paints. Columns have two numberings: cellText and setCellText take the collection index, while
 * model indexes and columnWidth take the place shown on screen, with shownPosition translating
 * from the first to the second. Tests that look at geometry or pixels build a ShownGrid, change
 * it, call settle so that layout and painting catch up, and only then compare. Each test owns its
 * grid; what the tests share is the process-wide design factor and tooltip.
 */
#include "fixtures/EventCounter.h"
#include "platform/DesignScale.h"
#include "platform/ElidingHeaderView.h"
#include "platform/Exceptions.h"
#include "platform/TGridView.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

#include <cmath>

namespace {

// The call log's five columns: collection index = place in this list.
const QList<TTextualColumn> logColumns = {
    {QStringLiteral("Saat"), 148, 2},          {QStringLiteral("Cihaz seri no."), 131, 3},
    {QStringLiteral("Çağrı sıra no"), 90, 4},  {QStringLiteral("Hat no."), 73, 0},
    {QStringLiteral("Arayan numara"), 100, 1},
};

// The order of the list fixes the collection index of each column, so in a grid that starts empty,
// entry 3 of logColumns is column 3 for cellText even though its position 0 puts it leftmost.
void addColumns(TGridView& grid, const QList<TTextualColumn>& columns) {
    for (const TTextualColumn& column : columns)
        grid.addColumn(column);
}

// Collection indexes from left to right, told by the captions the header shows there.
QList<int> displayOrder(const TGridView& grid) {
    // Matching goes by caption, so the captions must differ: two columns with the same caption
    // would both be appended at each of their places and the list would come out too long.
    QList<int> order;
    for (int visual = 0; visual < grid.columnCount(); ++visual) {
        const int section = grid.horizontalHeader()->logicalIndex(visual);
        const QString caption = grid.model()->headerData(section, Qt::Horizontal).toString();
        for (int column = 0; column < grid.columnCount(); ++column)
            if (grid.column(column).caption == caption)
                order.append(column);
    }
    return order;
}

// Shown widths by collection index.
QList<int> columnWidths(const TGridView& grid) {
    // columnWidth expects the shown place, so each collection index is translated first. For the
    // log columns index 3 reads the width at place 0 and index 0 the width at place 2.
    QList<int> widths;
    for (int column = 0; column < grid.columnCount(); ++column)
        widths.append(grid.columnWidth(grid.shownPosition(column)));
    return widths;
}

// The view lays its items out from a zero timer, and that layout posts the repaint and the scroll
// bar's coming or going: two rounds let both happen.
void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A grid with the log's columns and font, shown with a viewport of the given size while no
// vertical scroll bar is needed.
struct ShownGrid {
    // The grid is held by value, so references that tests take to it are valid only while the
    // ShownGrid lives.
    TGridView grid;

    // The frame takes its width on both sides, hence twice frameWidth in each direction. The
    // height given here still includes the header: with 80, the 20 pixel header leaves 60 for
    // rows.
    ShownGrid(int viewportWidth, int viewportHeight) {
        grid.setFont(designscale::designFont(QStringLiteral("Arial"), -11));
        addColumns(grid, logColumns);
        grid.resize(viewportWidth + 2 * grid.frameWidth(), viewportHeight + 2 * grid.frameWidth());
        grid.show();
        settle();
    }
};

// Left and right ends of the dark pixels inside a cell (its grid lines left out).
std::pair<int, int> inkSpan(TGridView& grid, int column, int row) {
    // The picture is of the viewport alone, so its coordinates are those visualRect returns and
    // the header does not shift them.
    const QImage image = grid.viewport()->grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(row, grid.shownPosition(column)))
                           .adjusted(2, 2, -2, -2);
    // The ends start crossed over, so the first dark pixel sets both. A cell without dark pixels
    // returns left greater than right, which a caller sees as a width of zero or less.
    int left = cell.right(), right = cell.left();
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

} // namespace

// Qt Test runs initTestCase first and then the private slots in turn. A slot whose name ends in
// _data is not a test itself: it fills the table for its namesake, which then runs once per row.
class TestGridView : public QObject {
    Q_OBJECT
private slots:
    // Set before a test builds a font or a grid, so the pixel numbers expected below are those at
    // factor 1.
    void initTestCase() { designscale::setFactor(1.0); }

    void displayOrderFollowsPositions_data();
    void displayOrderFollowsPositions();
    void cellsAddressedByCollectionIndex();
    void widthsFillViewportInProportion_data();
    void widthsFillViewportInProportion();
    void widthsRefitWhenScrollBarComesAndGoes();
    void rowsAddDeleteClear();
    void updateBracketHoldsBackNotificationAndPaint();
    void headerCaptionElidedWhenTooWide_data();
    void headerCaptionElidedWhenTooWide();
    void userCannotSortMoveOrEdit();
    void markupShownLiterally();
    void focusedCellLooksLikeTheOthers();
    void headerAndRowsAreTwentyPixels();
    void cutCellShowsItsTextAsTooltip_data();
    void cutCellShowsItsTextAsTooltip();
};

void TestGridView::displayOrderFollowsPositions_data() {
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QList<int>>("expectedOrder");
    QTest::newRow("call log") << QList<int>{2, 3, 4, 0, 1} << QList<int>{3, 4, 0, 1, 2};
    QTest::newRow("collection order") << QList<int>{0, 1, 2, 3, 4} << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("reversed") << QList<int>{4, 3, 2, 1, 0} << QList<int>{4, 3, 2, 1, 0};
    // Positions need not be consecutive, only their order counts: 5, 7 and 10 belong to columns 1,
    // 2 and 0.
    QTest::newRow("gaps") << QList<int>{10, 5, 7} << QList<int>{1, 2, 0};
    // Only a greater position goes after: equal ones keep their collection order.
    QTest::newRow("equal positions") << QList<int>{1, 0, 1, 0} << QList<int>{1, 3, 0, 2};
}

void TestGridView::displayOrderFollowsPositions() {
    QFETCH(QList<int>, positions);
    QFETCH(QList<int>, expectedOrder);
    TGridView grid;
    // The index serves as caption, which gives displayOrder the distinct captions it needs. The
    // grid is never shown, so the order must already be right without a layout.
    for (int i = 0; i < positions.size(); ++i)
        grid.addColumn({QString::number(i), 10, positions[i]});
    QCOMPARE(displayOrder(grid), expectedOrder);
}

void TestGridView::cellsAddressedByCollectionIndex() {
    ShownGrid shown(551, 100);
    TGridView& grid = shown.grid;
    grid.addRows(1);
    // Each text names its own collection index, so the texts read from left to right give the
    // column order directly.
    for (int column = 0; column < grid.columnCount(); ++column)
        grid.setCellText(column, 0, QStringLiteral("c%1").arg(column));
    settle();

    // Read back what sits under the mouse from left to right.
    QStringList seen;
    // Five pixels in from the top and left edges lands inside the cell and clear of the grid
    // lines.
    const int y = grid.rowViewportPosition(0) + 5;
    for (int visual = 0; visual < grid.columnCount(); ++visual) {
        const int x = grid.horizontalHeader()->sectionViewportPosition(
                          grid.horizontalHeader()->logicalIndex(visual)) +
                      5;
        seen.append(grid.indexAt(QPoint(x, y)).data().toString());
    }
    QCOMPARE(seen, (QStringList{"c3", "c4", "c0", "c1", "c2"}));
    QCOMPARE(grid.cellText(3, 0), QStringLiteral("c3"));
}

// The expected widths are differences between rounded right edges, not widths rounded one by one,
// so they add up to the viewport exactly. At 551 the edges 73, 173, 321, 452 and 542 become 74,
// 176, 326, 460 and 551. Column 3 then gets 74, column 4 gets 102, and columns 0, 1 and 2 get 150,
// 134 and 91.
void TestGridView::widthsFillViewportInProportion_data() {
    QTest::addColumn<int>("viewportWidth");
    QTest::addColumn<QList<int>>("expectedWidths");
    // Right edges at the rounded proportional places of 73, 173, 321, 452 and 542 of 542.
    QTest::newRow("design width plus 9") << 551 << QList<int>{150, 134, 91, 74, 102};
    QTest::newRow("1000") << 1000 << QList<int>{273, 242, 166, 135, 184};
    QTest::newRow("design width") << 542 << QList<int>{148, 131, 90, 73, 100};
}

void TestGridView::widthsFillViewportInProportion() {
    QFETCH(int, viewportWidth);
    QFETCH(QList<int>, expectedWidths);
    ShownGrid shown(viewportWidth, 150);
    // The grid has no rows, so no vertical scroll bar takes width away. This confirms that the
    // expected numbers are measured against the right viewport before the widths are compared.
    QCOMPARE(shown.grid.viewport()->width(), viewportWidth);
    QCOMPARE(columnWidths(shown.grid), expectedWidths);
}

void TestGridView::widthsRefitWhenScrollBarComesAndGoes() {
    // Room for the header and three rows.
    ShownGrid shown(551, 20 + 3 * 20);
    TGridView& grid = shown.grid;
    const QList<int> fullWidths = columnWidths(grid);

    // Rows are added one at a time to find the exact row that brings the bar: three rows fill the
    // 60 pixels below the header and the fourth overflows. The limit of 10 ends the loop if the
    // bar never appears.
    for (int rows = 1; rows <= 10 && !grid.verticalScrollBar()->isVisible(); ++rows) {
        grid.addRows(1);
        settle();
    }
    QVERIFY(grid.verticalScrollBar()->isVisible());
    QCOMPARE(grid.rowCount(), 4);

    const int narrower = grid.viewport()->width();
    QVERIFY(narrower < 551);
    const QList<int> widths = columnWidths(grid);
    // The bar's width depends on the style, so the test takes the viewport as it finds it and asks
    // that the columns still fill it without gap or overhang.
    QCOMPARE(std::accumulate(widths.begin(), widths.end(), 0), narrower);
    for (int column = 0; column < grid.columnCount(); ++column) {
        const double exact = narrower * logColumns[column].width / 542.0;
        // Each column lies between two edges that are each rounded by at most half a pixel, so its
        // width may differ from the exact share by up to one pixel.
        QVERIFY2(std::abs(widths[column] - exact) <= 1.0, qPrintable(QString::number(column)));
    }

    grid.clearRows();
    settle();
    QVERIFY(!grid.verticalScrollBar()->isVisible());
    QCOMPARE(columnWidths(grid), fullWidths);
}

void TestGridView::rowsAddDeleteClear() {
    TGridView grid;
    addColumns(grid, logColumns);
    QCOMPARE(grid.rowCount(), 0);

    grid.addRows(3);
    QCOMPARE(grid.rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column)
            QCOMPARE(grid.cellText(column, row), QString());
        grid.setCellText(2, row, QStringLiteral("r%1").arg(row));
    }

    // Deleting a row moves the later ones up: r1 and r2 are now read at rows 0 and 1.
    grid.deleteRow(0);
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.cellText(2, 0), QStringLiteral("r1"));
    QCOMPARE(grid.cellText(2, 1), QStringLiteral("r2"));

    grid.deleteRow(1);
    // The new row takes the number that r2 had, so the empty cell checked below shows that no text
    // of the deleted row comes back.
    grid.addRows(1);
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.cellText(2, 0), QStringLiteral("r1"));
    QCOMPARE(grid.cellText(2, 1), QString());

    grid.addRows(0);
    QCOMPARE(grid.rowCount(), 2);

    grid.clearRows();
    QCOMPARE(grid.rowCount(), 0);
    grid.clearRows();
    QCOMPARE(grid.rowCount(), 0);
    grid.addRows(1);
    QCOMPARE(grid.cellText(2, 0), QString());

    // With one row left, row 1 is just past the end, as is column 5 of five, and -1 lies before
    // the start. Each must throw, and the row count stays 1 afterwards.
    QVERIFY_THROWS_EXCEPTION(Exception, grid.deleteRow(1));
    QVERIFY_THROWS_EXCEPTION(Exception, grid.cellText(5, 0));
    QVERIFY_THROWS_EXCEPTION(Exception, grid.setCellText(0, -1, QStringLiteral("x")));
    QCOMPARE(grid.rowCount(), 1);
}

void TestGridView::updateBracketHoldsBackNotificationAndPaint() {
    ShownGrid shown(551, 150);
    TGridView& grid = shown.grid;
    grid.addRows(1);
    settle();
    // The spy and the paint counter start only after settle, so the notifications and paints
    // caused by showing the grid and adding the row are not counted.
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    EventCounter paints(QEvent::Paint);
    paints.watch(grid.viewport());

    // Brackets nest: the first endUpdate closes only the inner one, so even after the event loop
    // has run there is no notification and no paint.
    grid.beginUpdate();
    grid.beginUpdate();
    for (int column = 0; column < grid.columnCount(); ++column)
        grid.setCellText(column, 0, QStringLiteral("v%1").arg(column));
    grid.endUpdate();
    settle();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(paints.count(grid.viewport()), 0);

    grid.endUpdate();
    // The outer end notifies at once, with a single dataChanged for all five cells, but the paint
    // arrives only when the event loop runs.
    QCOMPARE(paints.count(grid.viewport()), 0);
    QCOMPARE(changed.count(), 1);
    settle();
    QVERIFY(paints.count(grid.viewport()) > 0);
    QCOMPARE(grid.cellText(4, 0), QStringLiteral("v4"));

    // An end without a begin changes nothing; outside a bracket each cell notifies.
    grid.endUpdate();
    grid.setCellText(0, 0, QStringLiteral("w"));
    QCOMPARE(changed.count(), 2);
    // This also catches a depth that went negative: a stray end leaving it at -1 would let this
    // begin bring it back to 0, and the next write would notify immediately instead of leaving the
    // count at 2.
    grid.beginUpdate();
    grid.setCellText(1, 0, QStringLiteral("w"));
    QCOMPARE(changed.count(), 2);
    grid.endUpdate();
    QCOMPARE(changed.count(), 3);
}

void TestGridView::headerCaptionElidedWhenTooWide_data() {
    QTest::addColumn<int>("viewportWidth");
    QTest::addColumn<bool>("elided");
    QTest::newRow("wide") << 1000 << false;
    // At 200 pixels column 1 runs from 118 to 167 and so has 49 pixels for its caption, against
    // 242 in the wide case.
    QTest::newRow("narrow") << 200 << true;
}

void TestGridView::headerCaptionElidedWhenTooWide() {
    QFETCH(int, viewportWidth);
    QFETCH(bool, elided);
    ShownGrid shown(viewportWidth, 150);
    const QString caption = logColumns[1].caption;
    const QString painted = shown.grid.header()->shownCaption(shown.grid.shownPosition(1));
    if (elided) {
        // The caption must end in the single ellipsis character, and what stands before it must be
        // an unchanged beginning of the full caption.
        QVERIFY(painted.endsWith(QChar(0x2026)));
        QVERIFY(caption.startsWith(painted.chopped(1)));
        QVERIFY(shown.grid.fontMetrics().horizontalAdvance(painted) <=
                shown.grid.columnWidth(shown.grid.shownPosition(1)));
    } else {
        QCOMPARE(painted, caption);
    }
}

void TestGridView::userCannotSortMoveOrEdit() {
    ShownGrid shown(551, 150);
    TGridView& grid = shown.grid;
    grid.addRows(3);
    // The values are in neither rising nor falling order, so sorting by them in either direction
    // would move at least two rows.
    const QStringList lines{"2", "3", "1"};
    for (int row = 0; row < 3; ++row)
        grid.setCellText(3, row, lines[row]);
    settle();

    QHeaderView* header = grid.horizontalHeader();
    const auto sectionCentre = [&](int column) {
        return QPoint(header->sectionViewportPosition(column) + grid.columnWidth(column) / 2,
                      header->height() / 2);
    };
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCentre(3));
    // Press, move and release over two sections is the gesture that would drag a section to a new
    // place if the header allowed it.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, sectionCentre(3));
    QTest::mouseMove(header->viewport(), sectionCentre(2));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, sectionCentre(2));
    settle();
    QCOMPARE(displayOrder(grid), (QList<int>{3, 4, 0, 1, 2}));
    for (int row = 0; row < 3; ++row)
        QCOMPARE(grid.cellText(3, row), lines[row]);
    QVERIFY(!header->isSortIndicatorShown());

    const QModelIndex cell = grid.model()->index(0, 3);
    QVERIFY(!(grid.model()->flags(cell) & Qt::ItemIsEditable));
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    const QPoint cellCentre = grid.visualRect(cell).center();
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cellCentre);
    QTest::keyClicks(grid.viewport(), QStringLiteral("9"));
    QTest::keyClick(grid.viewport(), Qt::Key_Return);
    settle();
    // Qt's standard delegate edits text in a QLineEdit placed inside the view, so finding none
    // means that neither the double click nor the keys opened an editor.
    QVERIFY(!grid.findChild<QLineEdit*>());
    QCOMPARE(grid.cellText(3, 0), QStringLiteral("2"));
}

void TestGridView::markupShownLiterally() {
    ShownGrid shown(1000, 150);
    TGridView& grid = shown.grid;
    const QString markup = QStringLiteral("<b>1</b>");
    grid.addRows(1);
    grid.setCellText(0, 0, markup);
    settle();
    QCOMPARE(grid.cellText(0, 0), markup);

    // The tags themselves are drawn: the ink is as wide as the literal text.
    const auto [left, right] = inkSpan(grid, 0, 0);
    const int literalWidth = grid.fontMetrics().horizontalAdvance(markup);
    // Ink and advance width differ slightly because glyphs have blank space at their sides, hence
    // the 3 pixel tolerance. Read as markup, the text would be a single bold digit and far
    // narrower.
    QVERIFY2(
        std::abs((right - left + 1) - literalWidth) <= 3,
        qPrintable(QStringLiteral("ink %1 literal %2").arg(right - left + 1).arg(literalWidth)));
}

void TestGridView::focusedCellLooksLikeTheOthers() {
    ShownGrid shown(551, 150);
    TGridView& grid = shown.grid;
    grid.addRows(2);
    // A widget has the focus only while its window is active, so the window is activated before
    // setFocus.
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, 3));
    settle();
    QVERIFY(grid.hasFocus());

    const QImage image = grid.viewport()->grab().toImage();
    const QColor base = grid.palette().color(QPalette::Base);
    // Row 0 holds the current cell and row 1 does not. Both cells are empty, so their centres show
    // pure background, and a highlight on the current one would differ from the base colour.
    for (int row = 0; row < 2; ++row) {
        const QPoint inside = grid.visualRect(grid.model()->index(row, 3)).center();
        QCOMPARE(image.pixelColor(inside), base);
    }
}

void TestGridView::headerAndRowsAreTwentyPixels() {
    ShownGrid shown(551, 150);
    shown.grid.addRows(2);
    settle();
    QCOMPARE(shown.grid.horizontalHeader()->height(), 20);
    QCOMPARE(shown.grid.rowHeight(0), 20);
    // Positions are counted from the top of the viewport, below the header, so the second row
    // starts at 20 and not at 40.
    QCOMPARE(shown.grid.rowViewportPosition(1), 20);
    QVERIFY(shown.grid.verticalHeader()->isHidden());
}

void TestGridView::cutCellShowsItsTextAsTooltip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("cut") << "Arayan numara çok uzun: 0212 555 01 01 / 0212 555 01 02"
                         << "Arayan numara çok uzun: 0212 555 01 01 / 0212 555 01 02";
    // An empty expectation means that no tooltip may appear, as the comparison turns an invisible
    // tip into an empty string.
    QTest::newRow("fits") << "5551"
                          << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestGridView::cutCellShowsItsTextAsTooltip() {
    QFETCH(QString, text);
    QFETCH(QString, tooltip);
    ShownGrid shown(551, 100);
    TGridView& grid = shown.grid;
    grid.addRows(1);
    grid.setCellText(1, 0, text);
    // QToolTip is shared by the whole process, so a tip left from an earlier row could be read as
    // the result of this one.
    QToolTip::hideText();
    const QRect cell = grid.visualRect(grid.model()->index(0, grid.shownPosition(1)));
    // The help event is sent straight to the viewport, which spares the test the hover delay. It
    // carries the position twice: in viewport coordinates to find the cell and in screen
    // coordinates to place the tip.
    QHelpEvent help(QEvent::ToolTip, cell.center(), grid.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid.viewport(), &help);
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tooltip);
    QToolTip::hideText();
}

QTEST_MAIN(TestGridView)
#include "tst_gridview.moc"
