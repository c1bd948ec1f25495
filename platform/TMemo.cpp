#include "platform/TMemo.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <limits>

namespace {

// The document knows one kind of line break; "\r\n" and a lone "\r" both become it.
QString withDocumentBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

TMemo::TMemo(QWidget* parent)
    : QPlainTextEdit(parent) {
    // Changes come from the program only; an undo history would just grow.
    setUndoRedoEnabled(false);
}

QString TMemo::text() const {
    QString text;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin())
            text += QStringLiteral("\r\n");
        text += block.text();
    }
    return text;
}

void TMemo::setText(const QString& text) {
    setPlainText(withDocumentBreaks(text));
    changed();
}

int TMemo::lineCount() const {
    const std::vector<Row> rows = displayedRows();
    const int count = static_cast<int>(rows.size());
    return rows.back().length == 0 ? count - 1 : count;
}

bool TMemo::hasMoreLinesThan(int count) const {
    if (count < 0)
        return true;
    // With count + 2 rows there are more than count lines whatever the last row holds; with fewer,
    // these are all the rows and they are counted as lineCount() counts them.
    const std::size_t enough = std::size_t(count) + 2;
    const std::vector<Row> rows = displayedRows(enough);
    if (rows.size() == enough)
        return true;
    const int lines = static_cast<int>(rows.size()) - (rows.back().length == 0 ? 1 : 0);
    return lines > count;
}

void TMemo::deleteLines(int index, int count) {
    if (index < 0 || count < 1)
        return;
    // The rows and where the next one starts: nothing below them needs laying out.
    const std::size_t last = std::size_t(index) + std::size_t(count);
    const std::vector<Row> rows = displayedRows(last + 1);
    if (std::size_t(index) >= rows.size())
        return;
    // A row goes up to where the next one starts: an unwrapped line takes its line break along,
    // the first row of a wrapped line leaves the rest of that line in place.
    const int start = rows[index].position;
    const int end =
        last < rows.size() ? rows[last].position : rows.back().position + rows.back().length;
    if (end == start)
        return;
    removeText(start, end);
    changed();
}

void TMemo::appendLine(const QString& line) {
    // An empty last block: the text is empty or ends with a line break.
    const bool endsWithBreak = document()->lastBlock().length() == 1;
    const QString insertion = withDocumentBreaks(line) + u'\n';
    insertAtEnd(endsWithBreak ? insertion : u'\n' + insertion);
    changed();
}

// Edits go through a cursor that is gone again before OnChange runs: the document moves every
// live cursor along at each edit, and OnChange may nest one edit inside another many times over.
void TMemo::removeText(int from, int to) {
    QTextCursor cursor(document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TMemo::insertAtEnd(const QString& text) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

std::vector<TMemo::Row> TMemo::displayedRows(std::size_t limit) const {
    // Laid out here rather than read from the widget: a hidden QPlainTextEdit has not laid out its
    // blocks at its width and reports one row per block.
    const qreal width = wrapWidth();
    const QFont font = document()->defaultFont();
    const QTextOption option = document()->defaultTextOption();
    std::vector<Row> rows;
    for (QTextBlock block = document()->begin(); block.isValid() && rows.size() < limit;
         block = block.next()) {
        QTextLayout layout(block.text(), font);
        layout.setTextOption(option);
        layout.beginLayout();
        const std::size_t before = rows.size();
        for (QTextLine line = layout.createLine(); line.isValid() && rows.size() < limit;
             line = layout.createLine()) {
            line.setLineWidth(width);
            rows.push_back({block.position() + line.textStart(), line.textLength()});
        }
        layout.endLayout();
        if (rows.size() == before)
            rows.push_back({block.position(), 0});
    }
    return rows;
}

qreal TMemo::wrapWidth() const {
    // The width QPlainTextEdit's own layout gives each row: the viewport's width (none at all
    // when it has no width yet) less the document margins, and less room for the line-end marks
    // when they are drawn. A hidden widget's viewport has not been sized yet; it will get the
    // largest size its scroll bar policies leave. Without word wrap the text option says so.
    qreal width = isVisible() ? viewport()->width() : maximumViewportSize().width();
    if (width <= 0)
        width = std::numeric_limits<int>::max();
    width -= 2 * document()->documentMargin();
    if (document()->defaultTextOption().flags() &
        QTextOption::AddSpaceForLineAndParagraphSeparators)
        width -= QFontMetrics(document()->defaultFont()).horizontalAdvance(QChar(0x21B5));
    return width;
}

void TMemo::changed() {
    if (OnChange)
        OnChange(this);
}

#include "moc_TMemo.cpp"
