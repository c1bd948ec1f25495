#include "platform/DesignScale.h"
#include "platform/TMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

namespace {

const QString StartText =
    QStringLiteral("Cihaz ile ilgili başka program çalışıyorsa lütfen sonlandırınız.\r\n"
                   "Aynı anda, 1 uygulama cihazla bağlantı kurabilir.\r\n"
                   "\r\n");
const QString DefaultText =
    QStringLiteral("Cihaz ile ilgili başka program çalışıyorsa lütfen sonlandırınız.\r\n"
                   "Aynı anda, 1 uygulama cihaza  bağlantı sağlayabilir.\r\n");
const QString Restore = QStringLiteral("<restore>");

// An error line as the main window writes it at 14:05:09.
QString errorLine(const QString& message) {
    return QStringLiteral("14:05:09:") + message;
}

// The main window's message panel: 553 × 56 at design scale, "Arial Narrow" -16, read-only, word
// wrap, a vertical scroll bar, and the trimming handler that deletes line 0 while there are more
// than two lines; each deletion runs the handler again, nested inside it. It sits in a window
// that is never shown, as the panel is while the main window is being built.
struct MessagePanel {
    QWidget window;
    TMemo memo{&window};
    int depth = 0;
    int deepest = 0;

    MessagePanel() {
        designscale::setFactor(1.0);
        memo.setReadOnly(true);
        memo.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo.setFont(designscale::designFont(QStringLiteral("Arial Narrow"), -16));
        memo.resize(designscale::scaled(QSize(553, 56)));
        memo.setText(StartText);
        memo.OnChange = [this](QObject*) {
            ++depth;
            deepest = std::max(deepest, depth);
            if (memo.lineCount() > 2)
                memo.deleteLine(0);
            --depth;
        };
    }

    void apply(const QStringList& steps) {
        for (const QString& step : steps) {
            if (step == Restore)
                memo.setText(DefaultText);
            else
                memo.appendLine(errorLine(step));
        }
    }
};

// The rows the widget itself lays out once it is shown at its width.
int rowsAsDisplayed(TMemo& memo) {
    int rows = 0;
    QTextBlock last;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        memo.document()->documentLayout()->blockBoundingRect(block);
        rows += block.layout()->lineCount();
        last = block;
    }
    const QTextLine lastRow = last.layout()->lineAt(last.layout()->lineCount() - 1);
    return lastRow.textLength() == 0 ? rows - 1 : rows;
}

} // namespace

class MemoTest : public QObject {
    Q_OBJECT
private slots:
    void countsLinesAsWindowsDoes_data();
    void countsLinesAsWindowsDoes();
    void deletesOneDisplayedRow_data();
    void deletesOneDisplayedRow();
    void appendsALineWithItsBreak_data();
    void appendsALineWithItsBreak();
    void reportsEveryChangeOnce();
    void messagePanelKeepsTwoLines_data();
    void messagePanelKeepsTwoLines();
    void wrappedErrorCountsAsTwoLines();
    void countsTheRowsTheWidgetShows_data();
    void countsTheRowsTheWidgetShows();
};

void MemoTest::countsLinesAsWindowsDoes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("asRead");
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("one line, no break") << "A" << 1 << "A";
    QTest::newRow("one line with its break") << "A\r\n" << 1 << "A\r\n";
    QTest::newRow("empty line ended by a break") << "A\r\n\r\n" << 2 << "A\r\n\r\n";
    QTest::newRow("a break alone") << "\r\n" << 1 << "\r\n";
    QTest::newRow("two breaks alone") << "\r\n\r\n" << 2 << "\r\n\r\n";
    QTest::newRow("last line without break") << "A\r\nB" << 2 << "A\r\nB";
    QTest::newRow("LF breaks read as CR LF") << "A\nB\n" << 2 << "A\r\nB\r\n";
}

void MemoTest::countsLinesAsWindowsDoes() {
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(QString, asRead);
    TMemo memo;
    memo.resize(553, 56);
    memo.setText(text);
    QCOMPARE(memo.lineCount(), lines);
    QCOMPARE(memo.hasMoreLinesThan(lines - 1), true);
    QCOMPARE(memo.hasMoreLinesThan(lines), false);
    QCOMPARE(memo.text(), asRead);
}

void MemoTest::deletesOneDisplayedRow_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("changes");
    QTest::newRow("first line with its break") << "A\r\nB\r\n" << 0 << "B\r\n" << 1;
    QTest::newRow("empty first line") << "\r\nB\r\n" << 0 << "B\r\n" << 1;
    QTest::newRow("middle line") << "A\r\nB\r\nC\r\n" << 1 << "A\r\nC\r\n" << 1;
    QTest::newRow("last line without break keeps the break before it") << "A\r\nB" << 1 << "A\r\n"
                                                                       << 1;
    QTest::newRow("empty row after the final break: no change") << "A\r\n" << 1 << "A\r\n" << 0;
    QTest::newRow("past the end: no change") << "A\r\n" << 5 << "A\r\n" << 0;
    QTest::newRow("negative: no change") << "A\r\n" << -1 << "A\r\n" << 0;
}

void MemoTest::deletesOneDisplayedRow() {
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, after);
    QFETCH(int, changes);
    TMemo memo;
    memo.resize(553, 56);
    memo.setText(text);
    int changed = 0;
    memo.OnChange = [&](QObject*) { ++changed; };
    memo.deleteLine(index);
    QCOMPARE(memo.text(), after);
    QCOMPARE(changed, changes);
}

void MemoTest::appendsALineWithItsBreak_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("after");
    QTest::newRow("to an empty memo") << ""
                                      << "X"
                                      << "X\r\n";
    QTest::newRow("after a final break") << "A\r\n"
                                         << "X"
                                         << "A\r\nX\r\n";
    QTest::newRow("a break first where the text has none") << "A"
                                                           << "X"
                                                           << "A\r\nX\r\n";
    QTest::newRow("an empty line") << "A\r\n"
                                   << ""
                                   << "A\r\n\r\n";
    QTest::newRow("a line holding a break") << "A\r\n"
                                            << "X\r\nY"
                                            << "A\r\nX\r\nY\r\n";
    QTest::newRow("a line holding an LF") << "A\r\n"
                                          << "X\nY"
                                          << "A\r\nX\r\nY\r\n";
}

void MemoTest::appendsALineWithItsBreak() {
    QFETCH(QString, text);
    QFETCH(QString, line);
    QFETCH(QString, after);
    TMemo memo;
    memo.resize(553, 56);
    memo.setText(text);
    memo.appendLine(line);
    QCOMPARE(memo.text(), after);
}

void MemoTest::reportsEveryChangeOnce() {
    TMemo memo;
    memo.resize(553, 56);
    QList<QObject*> senders;
    memo.OnChange = [&](QObject* sender) { senders.append(sender); };
    memo.setText(QStringLiteral("A\r\nB\r\n"));
    memo.appendLine(QStringLiteral("C"));
    memo.deleteLine(0);
    QCOMPARE(senders, QList<QObject*>({&memo, &memo, &memo}));
}

void MemoTest::messagePanelKeepsTwoLines_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("lines");

    QTest::newRow("start text: two lines and an empty third") << QStringList() << StartText << 3;
    QTest::newRow("first error: the empty line and the error")
        << QStringList{"Invalid argument"} << "\r\n" + errorLine("Invalid argument") + "\r\n"
        << 2;
    QTest::newRow("second error: both errors, older first")
        << QStringList{"Birinci", "İkinci"}
        << errorLine("Birinci") + "\r\n" + errorLine("İkinci") + "\r\n"
        << 2;
    QTest::newRow("restore: the two default lines stay")
        << QStringList{"Birinci", Restore} << DefaultText << 2;
    QTest::newRow("restore then error: the second default line and the error")
        << QStringList{"Birinci", Restore, "İkinci"}
        << "Aynı anda, 1 uygulama cihaza  bağlantı sağlayabilir.\r\n" + errorLine("İkinci") + "\r\n"
        << 2;
    QTest::newRow("error holding a line break fills both lines")
        << QStringList{"Üst satır\r\nalt satır"} << errorLine("Üst satır") + "\r\nalt satır\r\n"
        << 2;
    QTest::newRow("after a further error only its second half stays")
        << QStringList{"Üst satır\r\nalt satır", "Sonraki"}
        << "alt satır\r\n" + errorLine("Sonraki") + "\r\n"
        << 2;
    QTest::newRow("empty message: the time and the colon alone")
        << QStringList{""} << "\r\n" + errorLine("") + "\r\n"
        << 2;
}

void MemoTest::messagePanelKeepsTwoLines() {
    QFETCH(QStringList, steps);
    QFETCH(QString, panel);
    QFETCH(int, lines);
    MessagePanel p;
    p.apply(steps);
    QCOMPARE(p.memo.text(), panel);
    QCOMPARE(p.memo.lineCount(), lines);
}

void MemoTest::wrappedErrorCountsAsTwoLines() {
    const QString message = QStringLiteral(
        "Cihazdan gelen veri okunamadı; bağlantı kablosunu, hat girişlerini ve sürücü ayarlarını "
        "denetledikten sonra programı yeniden başlatınız.");
    MessagePanel p;
    p.apply({message});
    // The error line wraps into two rows: with the empty line before it there were three lines,
    // so only that empty line went and the error line stands alone in two rows.
    QCOMPARE(p.memo.text(), errorLine(message) + "\r\n");
    QCOMPARE(p.memo.lineCount(), 2);
    QVERIFY2(p.deepest >= 2, "each deletion runs the trimming again, nested");

    p.apply({QStringLiteral("Sonraki")});
    // The next error pushes out only the first row; the rest of the wrapped line stays.
    const QStringList lines = p.memo.text().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1], errorLine("Sonraki"));
    QCOMPARE(lines[2], QString());
    const QString rest = lines[0];
    QVERIFY2(!rest.isEmpty() && rest.size() < errorLine(message).size(), qPrintable(rest));
    QVERIFY2(errorLine(message).endsWith(rest), qPrintable(rest));
    const QString firstRow = errorLine(message).chopped(rest.size());
    QVERIFY2(firstRow.endsWith(u' '), "the row was wrapped at a word");
    QCOMPARE(p.memo.lineCount(), 2);
}

void MemoTest::countsTheRowsTheWidgetShows_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<Qt::ScrollBarPolicy>("scrollBar");
    QTest::addColumn<QPlainTextEdit::LineWrapMode>("wrap");
    QTest::newRow("panel width, scroll bar")
        << 553 << Qt::ScrollBarAlwaysOn << QPlainTextEdit::WidgetWidth;
    QTest::newRow("panel width, no scroll bar")
        << 553 << Qt::ScrollBarAlwaysOff << QPlainTextEdit::WidgetWidth;
    QTest::newRow("narrow, scroll bar")
        << 180 << Qt::ScrollBarAlwaysOn << QPlainTextEdit::WidgetWidth;
    QTest::newRow("narrow, no wrap") << 180 << Qt::ScrollBarAlwaysOn << QPlainTextEdit::NoWrap;
}

void MemoTest::countsTheRowsTheWidgetShows() {
    QFETCH(int, width);
    QFETCH(Qt::ScrollBarPolicy, scrollBar);
    QFETCH(QPlainTextEdit::LineWrapMode, wrap);
    TMemo memo;
    memo.setVerticalScrollBarPolicy(scrollBar);
    memo.setLineWrapMode(wrap);
    memo.setFont(designscale::designFont(QStringLiteral("Arial Narrow"), -16));
    memo.resize(width, 200);
    memo.setText(QStringLiteral(
        "Cihaz ile ilgili başka program çalışıyorsa lütfen sonlandırınız.\r\n"
        "Kısa\r\n"
        "\r\n"
        "Cihazdan gelen veri okunamadı; bağlantı kablosunu, hat girişlerini ve sürücü ayarlarını "
        "denetledikten sonra programı yeniden başlatınız.\r\n"));
    const int whileHidden = memo.lineCount();
    QVERIFY(memo.hasMoreLinesThan(whileHidden - 1));
    QVERIFY(!memo.hasMoreLinesThan(whileHidden));
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    QCOMPARE(whileHidden, rowsAsDisplayed(memo));
    QCOMPARE(memo.lineCount(), rowsAsDisplayed(memo));
    if (wrap == QPlainTextEdit::NoWrap)
        QCOMPARE(whileHidden, 4);
    else
        QVERIFY(whileHidden > 4);
}

QTEST_MAIN(MemoTest)
#include "tst_platform_memo.moc"
