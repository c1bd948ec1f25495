// The history database: what a call leaves in it, its schema and the migration from an older one,
// reading while the program writes, the files it cannot use, and the publisher's queue in it.
#include "fixtures/HistoryFixtures.h"
#include "history/HistoryError.h"
#include "history/HistorySchema.h"
#include "history/HistoryStore.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using history::HistoryStore;
using namespace historyfixtures;

namespace {

QString journalMode(HistoryStore& store) {
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("PRAGMA journal_mode"));
    return query.next() ? query.value(0).toString() : QString();
}

} // namespace

class HistoryStoreTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("data/callerid-test/history.sqlite"));
        QFile::remove(m_path);
    }

    void defaultPathIsInTheUsersDataFolder() {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        QCOMPARE(HistoryStore::defaultPath(), m_dir.path() + "/callerid-test/history.sqlite");
    }

    void aCallIsStoredWithEveryField() {
        {
            HistoryStore store(m_path, HistoryStore::Access::ReadWrite);
            QCOMPARE(journalMode(store), QStringLiteral("wal"));
            ShownCall call = sampleCall(5);
            call.otherText = QString(); // an event's missing text is stored as empty
            store.append(call);
        }
        QCOMPARE(storedVersion(m_path), history::schema::CurrentVersion);
        const QList<QStringList> calls = storedCalls(m_path);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0], (QStringList{"2026-12-21T09:15:05+03:00", "1797833705000", "2",
                                        "02125550005", "21.12 09:05", "CL4-278815", "5", "", "0"}));
    }

    void negativeOffsetsAndUtcReadAlike_data() {
        QTest::addColumn<int>("offsetSeconds");
        QTest::addColumn<QString>("received");
        QTest::newRow("UTC") << 0 << "2026-12-21T09:15:01+00:00";
        QTest::newRow("west of Greenwich") << -(3 * 3600 + 1800) << "2026-12-21T09:15:01-03:30";
    }
    void negativeOffsetsAndUtcReadAlike() {
        QFETCH(int, offsetSeconds);
        QFETCH(QString, received);
        ShownCall call = sampleCall(1);
        call.received.setTimeZone(QTimeZone(offsetSeconds));
        HistoryStore(m_path, HistoryStore::Access::ReadWrite).append(call);
        QCOMPARE(storedCalls(m_path).at(0).at(0), received);
    }

    void outsideTextIsStoredAsItIs() {
        ShownCall call = sampleCall(1);
        call.number = QStringLiteral("1'); DROP TABLE calls; --");
        call.otherText = QStringLiteral("\x1b[31mŞİĞ\"\\\n\u202e");
        HistoryStore(m_path, HistoryStore::Access::ReadWrite).append(call);
        const QStringList stored = storedCalls(m_path).at(0);
        QCOMPARE(stored.at(3), call.number);
        QCOMPARE(stored.at(7), call.otherText);
    }

    void anOlderSchemaIsBroughtForward() {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        execute(m_path, versionOneSchema());
        {
            HistoryStore store(m_path, HistoryStore::Access::ReadWrite);
            store.append(sampleCall(8));
        }
        QCOMPARE(storedVersion(m_path), history::schema::CurrentVersion);
        // The widths cover the old call and the new one: received, line, number, date and
        // time, serial, call number.
        QCOMPARE(storedWidths(m_path), (QStringList{"25", "1", "11", "11", "10", "1"}));
        const QList<QStringList> calls = storedCalls(m_path);
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0], (QStringList{"2026-12-01T08:00:00+03:00", "1796101200000", "2",
                                        "05321234567", "01.12 08:00", "CL4-1", "7", "AYSE", "0"}));
        QCOMPARE(calls[1].at(3), QStringLiteral("02125550008"));
    }

    void aReaderChangesNothingAndNeedsAHistory() {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        execute(m_path, versionOneSchema());
        HistoryStore reader(m_path, HistoryStore::Access::ReadOnly);
        QCOMPARE(storedVersion(m_path), 1);
        QSqlQuery query(reader.database());
        QVERIFY(!query.exec(QStringLiteral("DELETE FROM calls")));
        QVERIFY(query.lastError().databaseText().contains(QLatin1String("readonly")));
        QCOMPARE(storedCalls(m_path).size(), 1);
    }

    void aReaderSeesEachCallTheWriterCommitted() {
        HistoryStore writer(m_path, HistoryStore::Access::ReadWrite);
        writer.append(sampleCall(1));
        HistoryStore reader(m_path, HistoryStore::Access::ReadOnly);
        const auto count = [&] {
            QSqlQuery query(reader.database());
            query.exec(QStringLiteral("SELECT count(*) FROM calls"));
            return query.next() ? query.value(0).toInt() : -1;
        };
        QCOMPARE(count(), 1);
        writer.append(sampleCall(2));
        writer.append(sampleCall(3));
        QCOMPARE(count(), 3);
    }

    void filesItCannotUseAreRefusedWithTheirPath_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no file to read") << "missing" << true << "böyle bir dosya yok";
        QTest::newRow("empty file to read") << "empty" << true << "bu dosyada çağrı geçmişi yok";
        QTest::newRow("corrupt, writing") << "corrupt" << false << "not a database";
        QTest::newRow("corrupt, reading") << "corrupt" << true << "not a database";
        QTest::newRow("newer schema, writing")
            << "newer" << false << "daha yeni bir programın dosyası";
        QTest::newRow("newer schema, reading")
            << "newer" << true << "daha yeni bir programın dosyası";
        QTest::newRow("folder is a file") << "folder" << false << "klasörü oluşturulamıyor";
        QTest::newRow("read-only file") << "read-only" << false << "readonly";
    }
    void filesItCannotUseAreRefusedWithTheirPath() {
        QFETCH(QString, kind);
        QFETCH(bool, readOnly);
        QFETCH(QString, reason);
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QString path = m_path;
        if (kind == u"empty" || kind == u"read-only") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == u"corrupt") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, '\xa5'));
        } else if (kind == u"newer") {
            execute(path, {QStringLiteral("PRAGMA user_version = 99")});
        } else if (kind == u"folder") {
            QFile file(m_dir.filePath(QStringLiteral("plain")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            path = file.fileName() + QStringLiteral("/callerid-test/history.sqlite");
        }
        if (kind == u"read-only") {
            if (geteuid() == 0)
                QSKIP("root writes a read-only file all the same");
            QFile::setPermissions(path, QFile::ReadOwner);
        }
        const auto access =
            readOnly ? HistoryStore::Access::ReadOnly : HistoryStore::Access::ReadWrite;
        try {
            HistoryStore store(path, access);
            QFAIL("the file was accepted");
        } catch (const EHistoryError& error) {
            QVERIFY2(error.message().startsWith(path + ": "), qPrintable(error.message()));
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
        if (kind == u"missing")
            QVERIFY(!QFile::exists(path));
    }

    void aCallThatCannotBeWrittenIsRefusedWhole_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << "full"
                                   << "full";
        QTest::newRow("read-only from now on") << "read-only"
                                               << "readonly";
    }
    void aCallThatCannotBeWrittenIsRefusedWhole() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        HistoryStore store(m_path, HistoryStore::Access::ReadWrite);
        store.append(sampleCall(1));
        if (how == u"full")
            fillDisk(store.database());
        else
            QSqlQuery(store.database()).exec(QStringLiteral("PRAGMA query_only = 1"));
        int stored = 1;
        try {
            for (; stored < 1000; ++stored)
                store.append(sampleCall(stored + 1));
            QFAIL("every call was written");
        } catch (const EHistoryError& error) {
            QVERIFY2(error.message().startsWith(m_path + ": "), qPrintable(error.message()));
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
        // Nothing half-written: every call before the failure is whole, the failing one absent.
        const QList<QStringList> calls = storedCalls(m_path);
        QCOMPARE(calls.size(), stored);
        QCOMPARE(calls.last().at(6), QString::number(stored));
    }

    // The publisher's queue: the oldest waiting calls above those handed over are given up; the
    // published and those handed over are left alone.
    void aFullQueueGivesUpItsOldestWaitingCalls() {
        HistoryStore store(m_path, HistoryStore::Access::ReadWrite);
        for (int i = 1; i <= 7; ++i)
            store.append(sampleCall(i));
        store.markPublished(1);
        // 2 and 3 handed over; 4 to 7 wait.
        QCOMPARE(store.waitingCount(3), 4);
        QCOMPARE(store.giveUpWaiting(3, 2), 2);
        QCOMPARE(store.waitingCount(3), 2);
        QCOMPARE(store.waitingCount(0), 4);
        std::vector<qint64> waiting;
        for (const auto& stored : store.unpublished(0, 10))
            waiting.push_back(stored.id);
        QCOMPARE(waiting, (std::vector<qint64>{2, 3, 6, 7}));
        QCOMPARE(storedCalls(m_path).size(), 7);
    }
};

QTEST_GUILESS_MAIN(HistoryStoreTest)
#include "tst_history_store.moc"
