#pragma once

#include <QPlainTextEdit>

#include <cstdint>
#include <functional>
#include <vector>

// A multi-line text box with the line semantics the program relies on: lines are the rows as
// displayed (a long line wraps into several rows, each counting as one line), the empty row after
// a final line break does not count, and deleting line 0 removes the first displayed row only.
// OnChange runs after every change made through this class, and may itself change the memo.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    std::function<void(QObject* sender)> OnChange;

    // Whole text with "\r\n" line breaks; setText accepts "\r\n" or "\n".
    QString text() const;
    void setText(const QString& text);

    int lineCount() const;
    // lineCount() > count, laying out only the first rows: for a caller that trims a long text
    // row by row and would otherwise lay all of it out again at every step.
    bool hasMoreLinesThan(int count) const;
    void deleteLine(int index) { deleteLines(index, 1); }
    // Deletes count displayed rows from index in one edit, as deleteLine would one by one, and
    // runs OnChange once: a long message that wraps into thousands of rows is not laid out again
    // for each.
    void deleteLines(int index, int count);
    // Appends a line as the new last line, followed by a line break.
    void appendLine(const QString& line);

private:
    // One displayed row: where it starts in the document and how many characters it shows.
    struct Row {
        int position;
        int length;
    };
    // The displayed rows from the top, at most limit of them.
    std::vector<Row> displayedRows(std::size_t limit = SIZE_MAX) const;
    qreal wrapWidth() const;
    void removeText(int from, int to);
    void insertAtEnd(const QString& text);
    void changed();
};
