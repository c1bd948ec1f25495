// The window's call history: each call the grid shows is stored once, in the same event, and a
// history that cannot be opened or written is reported once while the window goes on as before.
#include "fixtures/HistoryFixtures.h"
#include "fixtures/MainWindowFixture.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryTexts.h"
#include "monitor/CallCounter.h"
#include "platform/TGridView.h"
#include "platform/TMemo.h"

#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace historyfixtures;

namespace {

int reportsIn(const TMemo* panel) {
    return int(panel->text().count(history::texts::Unavailable));
}

} // namespace

class HistoryRecorderTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindowFixture> m_fixture;
    QTemporaryDir m_dir;
    QString m_path;

    void deliver(int i) {
        const ShownCall call = sampleCall(i);
        m_fixture->deliverCall(call.deviceId, call.line, call.number, call.dateTime,
                               call.otherText);
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("callerid-test/history.sqlite"));
        QFile::remove(m_path);
        m_fixture = std::make_unique<MainWindowFixture>();
    }
    void cleanup() { m_fixture.reset(); }

    void eachShownCallIsStoredOnceInItsEvent() {
        TForm1& form = m_fixture->form();
        history::attachHistory(form, m_path);
        const QString panelBefore = form.Memo2->text();
        for (int i = 1; i <= 8; ++i) {
            const QDateTime before = QDateTime::currentDateTime().addMSecs(-999);
            deliver(i);
            // Stored before the event returned, with the number the grid shows.
            const QList<QStringList> calls = storedCalls(m_path);
            QCOMPARE(calls.size(), i);
            const QStringList& stored = calls.last();
            const ShownCall expected = sampleCall(i);
            QCOMPARE(
                stored.mid(2, 6),
                (QStringList{expected.line, expected.number, expected.dateTime, expected.deviceId,
                             QString::number(CallCounter), expected.otherText}));
            QCOMPARE(stored.at(6), form.GridView1->cellText(2, form.GridView1->rowCount() - 1));
            const QDateTime received = QDateTime::fromString(stored.at(0), Qt::ISODate);
            QVERIFY(received >= before && received <= QDateTime::currentDateTime());
            QCOMPARE(received.toMSecsSinceEpoch() / 1000, stored.at(1).toLongLong() / 1000);
        }
        // The grid keeps six; the history keeps all, and the panel says nothing of it.
        QCOMPARE(form.GridView1->rowCount(), 6);
        QCOMPARE(form.Memo2->text(), panelBefore);
    }

    void aCallTheWindowFailsToShowIsNotStored() {
        history::attachHistory(m_fixture->form(), m_path);
        CallCounter = std::numeric_limits<std::int32_t>::max();
        deliver(1);
        QVERIFY(m_fixture->form().Memo2->text().contains(QLatin1String("Integer overflow")));
        QCOMPARE(storedCalls(m_path).size(), 0);
    }

    void aHistoryThatCannotBeOpenedIsReportedOnce() {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile corrupt(m_path);
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        corrupt.write(QByteArray(8192, '\x5a'));
        corrupt.close();
        TForm1& form = m_fixture->form();
        history::attachHistory(form, m_path);
        QCOMPARE(reportsIn(form.Memo2), 1);
        QVERIFY(form.Memo2->text().contains(m_path));
        for (int i = 1; i <= 3; ++i)
            deliver(i);
        QCOMPARE(form.GridView1->rowCount(), 3);
        QCOMPARE(m_fixture->tones().size(), 3);
        QCOMPARE(reportsIn(form.Memo2), 1);
    }

    void aHistoryThatCannotBeWrittenIsReportedOnceAndLeftAlone() {
        TForm1& form = m_fixture->form();
        history::attachHistory(form, m_path);
        deliver(1);
        {
            QSqlDatabase connection = openHistoryConnection();
            QVERIFY(connection.isOpen());
            fillDisk(connection);
        }
        for (int i = 2; i <= 100; ++i)
            deliver(i);
        QCOMPARE(reportsIn(form.Memo2), 1);
        QVERIFY(form.Memo2->text().contains(QLatin1String("full")));
        QCOMPARE(CallCounter, 100);
        QCOMPARE(m_fixture->balloons().size(), 100);
        // The recorder let go of the file once it failed.
        QVERIFY(!openHistoryConnection().isValid());
        const int stored = int(storedCalls(m_path).size());
        QVERIFY(stored >= 1 && stored < 100);
        QCOMPARE(storedCalls(m_path).last().at(6), QString::number(stored));
    }
};

QTEST_MAIN(HistoryRecorderTest)
#include "tst_history_recorder.moc"
