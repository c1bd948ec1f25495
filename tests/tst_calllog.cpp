// The call log: rows, the counter, the tone and the balloon for each caller identification, and the
// reset.
#include "device/TOrvex.h"
#include "fixtures/MainWindowFixture.h"
#include "monitor/CallCounter.h"

#include "platform/TGridView.h"
#include "platform/TLabel.h"
#include "platform/TMemo.h"

#include <QtTest>

namespace {

// Holds one caller identification in the order Orvex1CallerID takes its arguments. numbered()
// fills it by position, so a field moved here has to move there too.
struct Call {
    QString deviceId, line, number, dateTime, otherText;
};

// Makes a call that depends only on i, so a test can rebuild what a row must show. For i = 5 the
// line is 5 % 4 + 1 = 2, the number ends in 0005 and the time is 10:05. The modulo keeps lines
// within 1 to 4 and minutes below 60.
Call numbered(int i) {
    return {QStringLiteral("SN%1").arg(i), QString::number(i % 4 + 1),
            QStringLiteral("0212555%1").arg(i, 4, 10, QChar(u'0')),
            QStringLiteral("20.12.2026 10:%1").arg(i % 60, 2, 10, QChar(u'0')),
            QStringLiteral("x")};
}

// Counting starts at 1, so the call with number n sits at index n - 1. A count of 0 gives an empty
// list, which the reset test uses for its empty grid.
QList<Call> calls(int count) {
    QList<Call> list;
    for (int i = 1; i <= count; ++i)
        list.append(numbered(i));
    return list;
}

// The five cells of a row in the order the user reads them, left to right.
QStringList shownRow(TGridView* grid, int row) {
    QStringList cells;
    // The stored column order differs from the one on screen: 3 is the line, 4 the number, 0 the
    // time, 1 the device and 2 the call number. expectedRow() lists its cells in this same order,
    // and the two must change together.
    for (int column : {3, 4, 0, 1, 2})
        cells << grid->cellText(column, row);
    return cells;
}

QStringList expectedRow(const Call& call, int callNumber) {
    return {call.line, call.number, call.dateTime, call.deviceId, QString::number(callNumber)};
}

} // namespace

class CallLogTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_fixture = std::make_unique<MainWindowFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void sequences_data() {
        QTest::addColumn<int>("count");
        // The number of the oldest call still in the grid, which keeps six rows at most. Twenty
        // calls leave 20 - 15 + 1 = 6 rows.
        QTest::addColumn<int>("firstShown");
        QTest::newRow("first call") << 1 << 1;
        QTest::newRow("six calls fill the grid") << 6 << 1;
        QTest::newRow("seventh call drops the oldest") << 7 << 2;
        QTest::newRow("twenty calls leave 15 to 20") << 20 << 15;
    }
    void sequences() {
        QFETCH(int, count);
        QFETCH(int, firstShown);
        TForm1& form = m_fixture->form();
        const QList<Call> sent = calls(count);
        for (const Call& c : sent)
            form.Orvex1CallerID(form.Orvex1, c.deviceId, c.line, c.number, c.dateTime, c.otherText);

        QCOMPARE(form.GridView1->rowCount(), count - firstShown + 1);
        // Row 0 is the oldest call left. After twenty calls it shows sent[14], which carries
        // number 15.
        for (int row = 0; row < form.GridView1->rowCount(); ++row)
            QCOMPARE(shownRow(form.GridView1, row),
                     expectedRow(sent[firstShown - 1 + row], firstShown + row));
        // The counter, the tones and the balloons follow the calls received, not the rows that
        // remain.
        QCOMPARE(form.Label5->caption(), QString::number(count));
        QCOMPARE(m_fixture->tones().size(), count);
        QCOMPARE(m_fixture->balloons().size(), count);
        const auto& last = m_fixture->balloons().last();
        QCOMPARE(last.title, QStringLiteral("Çağrı: %1").arg(count));
        QCOMPARE(last.body, sent.last().number);
        QCOMPARE(last.icon, TCoolTrayIcon::bitInfo);
        QCOMPARE(last.milliseconds, 10000);
    }

    void toneComesBeforeTheBalloon() {
        TForm1& form = m_fixture->form();
        form.Orvex1CallerID(form.Orvex1, "SN", "1", "123", "t", "");
        // Tones and balloons are recorded in one common list, which is what makes their order
        // visible here.
        QCOMPARE(m_fixture->events(), (QStringList{"beep 1000 100", "balloon Çağrı: 1"}));
    }

    void texts_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty strings") << QString() << QString();
        // Each Greek or Cyrillic letter becomes one question mark, while the hyphen stays. The
        // expected literal is split in two because two question marks followed by a hyphen form a
        // trigraph.
        QTest::newRow("letters outside the code page") << QStringLiteral("+90 (212) αβ-Ж 5")
                                                       << QStringLiteral("+90 (212) ?"
                                                                         "?-? 5");
        QTest::newRow("Turkish letters kept")
            << QStringLiteral("Çağrı Şükrü") << QStringLiteral("Çağrı Şükrü");
        QTest::newRow("markup stays text")
            << QStringLiteral("<b>1</b>") << QStringLiteral("<b>1</b>");
    }
    void texts() {
        QFETCH(QString, number);
        QFETCH(QString, shown);
        TForm1& form = m_fixture->form();
        // The empty case blanks the device, line and time as well, to show that a call without any
        // text still gets its row, its number and its balloon.
        const bool empty = number.isEmpty();
        form.Orvex1CallerID(form.Orvex1, empty ? "" : "SN9", empty ? "" : "2", number,
                            empty ? "" : "t", QStringLiteral("<i>never shown</i>"));
        QCOMPARE(form.GridView1->rowCount(), 1);
        QCOMPARE(form.GridView1->cellText(4, 0), shown);
        QCOMPARE(form.GridView1->cellText(2, 0), QStringLiteral("1"));
        QCOMPARE(m_fixture->balloons().last().body, shown);
        QCOMPARE(m_fixture->balloons().last().title, QStringLiteral("Çağrı: 1"));
        for (int column = 0; column < 5; ++column)
            QVERIFY(!form.GridView1->cellText(column, 0).contains(QStringLiteral("never shown")));
    }

    void reset_data() {
        QTest::addColumn<int>("callsBefore");
        QTest::newRow("with rows") << 4;
        QTest::newRow("empty grid") << 0;
    }
    void reset() {
        QFETCH(int, callsBefore);
        TForm1& form = m_fixture->form();
        for (const Call& c : calls(callsBefore))
            form.Orvex1CallerID(form.Orvex1, c.deviceId, c.line, c.number, c.dateTime, c.otherText);
        // Puts an error in the panel first, so that the comparison with tempMemo below also means
        // something when the grid was empty from the start.
        m_fixture->raiseError(QStringLiteral("boom"));

        form.Listeyisil1Click(form.Listeyisil1);

        QCOMPARE(form.GridView1->rowCount(), 0);
        QCOMPARE(form.Label5->caption(), QStringLiteral("0"));
        // The panel is not simply emptied: it goes back to the text held in tempMemo.
        QCOMPARE(form.Memo2->text(), form.tempMemo->text());
        // A new call numbered 1 shows that the counter itself went back, not only its label.
        form.Orvex1CallerID(form.Orvex1, "SN", "1", "5", "t", "");
        QCOMPARE(form.GridView1->cellText(2, 0), QStringLiteral("1"));
    }

    void counterOverflow() {
        TForm1& form = m_fixture->form();
        // Six calls fill the grid, so the overflowing call has to drop a row before it fails.
        for (const Call& c : calls(6))
            form.Orvex1CallerID(form.Orvex1, c.deviceId, c.line, c.number, c.dateTime, c.otherText);
        // The largest 32-bit signed value, so the next increment overflows. Setting the variable
        // does not touch Label5, which is therefore set by hand.
        CallCounter = 2147483647;
        form.Label5->setCaption(QStringLiteral("2147483647"));
        // Forgets the tones and balloons of the six calls; otherwise the check for no events would
        // fail.
        m_fixture->clearRecords();

        m_fixture->deliverCall("SN", "1", "555", "t");

        // The row was added (the oldest dropped) but stays empty; nothing else happened.
        QCOMPARE(form.GridView1->rowCount(), 6);
        QCOMPARE(shownRow(form.GridView1, 5), QStringList(5, QString()));
        // Call 1 was dropped, so call 2 is now at the top.
        QCOMPARE(shownRow(form.GridView1, 0), expectedRow(numbered(2), 2));
        QCOMPARE(form.Label5->caption(), QStringLiteral("2147483647"));
        QVERIFY(m_fixture->events().isEmpty());
        // Only the end is compared because a time stamp stands before the message.
        QVERIFY(form.Memo2->text().endsWith(QStringLiteral(":Integer overflow\r\n")));

        // The counter wrapped; counting goes on from there.
        m_fixture->deliverCall("SN", "1", "556", "t");
        // The failed call left the counter at -2147483648, and this one adds 1.
        QCOMPARE(form.Label5->caption(), QStringLiteral("-2147483647"));
        QCOMPARE(form.GridView1->cellText(2, 5), QStringLiteral("-2147483647"));
        QCOMPARE(m_fixture->balloons().last().title, QStringLiteral("Çağrı: -2147483647"));
    }

private:
    std::unique_ptr<MainWindowFixture> m_fixture;
};

QTEST_MAIN(CallLogTest)
#include "tst_calllog.moc"
