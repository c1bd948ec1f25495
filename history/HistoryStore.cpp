#include "history/HistoryStore.h"

#include "history/HistoryError.h"
#include "history/HistorySchema.h"
#include "monitor/ShownCall.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QStandardPaths>

#include <atomic>
#include <cstdlib>

namespace history {

namespace {

// A writer waits this long for a second program writing the same file to finish before
// giving up on the call.
constexpr int BusyTimeoutMs = 2000;
// As much of a file as a reader maps (SQLite's own ceiling may be lower).
constexpr qint64 MappedBytes = qint64(1) << 30;

QString uniqueConnectionName() {
    static std::atomic<int> next = 0;
    return QStringLiteral("history-%1").arg(next++);
}

// Local time with its UTC offset, to the second, the offset always in digits (no "Z"), so that
// every entry reads alike: "2026-12-21T09:15:02+03:00".
QString localTimeWithOffset(const QDateTime& time) {
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QChar(u'0'))
               .arg(minutes % 60, 2, 10, QChar(u'0'));
}

[[noreturn]] void refuse(const QString& reason) {
    throw EHistoryError(reason);
}

// The file's schema version, refused where it is newer than this program knows.
int checkedVersion(QSqlDatabase& database) {
    const int version = schema::version(database);
    if (version > schema::CurrentVersion)
        refuse(QStringLiteral("daha yeni bir programın dosyası (şema %1, bu program %2 şemasına "
                              "kadar biliyor)")
                   .arg(QString::number(version), QString::number(schema::CurrentVersion)));
    return version;
}

// Texts are never NULL in the history: an empty one is stored as empty.
QString text(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

// Asks for WAL mode and answers the mode the file is now in.
QString journalMode(QSqlDatabase& database) {
    SqlStatement journal(database, QStringLiteral("PRAGMA journal_mode = WAL"));
    journal.exec();
    return journal.next() ? journal.value(0).toString() : QString();
}

} // namespace

QString HistoryStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/callerid-test/history.sqlite");
}

HistoryStore::HistoryStore(const QString& path, Access access)
    : m_path(path)
    , m_connectionName(uniqueConnectionName()) {
    try {
        openConnection(access);
        if (access == Access::ReadWrite)
            prepareForWriting();
        else
            prepareForReading();
    } catch (const EHistoryError& error) {
        closeConnection();
        throw EHistoryError(m_path + QStringLiteral(": ") + error.message());
    }
}

HistoryStore::~HistoryStore() {
    closeConnection();
}

void HistoryStore::closeConnection() {
    m_insert.reset();
    m_unpublished.reset();
    m_markPublished.reset();
    m_countWaiting.reset();
    m_giveUp.reset();
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void HistoryStore::openConnection(Access access) {
    if (access == Access::ReadWrite) {
        if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
            refuse(QStringLiteral("klasörü oluşturulamıyor"));
    } else if (!QFileInfo(m_path).isFile()) {
        refuse(QStringLiteral("böyle bir dosya yok"));
    }
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (!m_database.isValid())
        refuse(QStringLiteral("Qt'nin SQLite sürücüsü eksik"));
    m_database.setDatabaseName(m_path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs);
    if (access == Access::ReadOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    m_database.setConnectOptions(options);
    if (!m_database.open())
        refuse(m_database.lastError().databaseText());
}

void HistoryStore::prepareForReading() {
    if (checkedVersion(m_database) == 0)
        refuse(QStringLiteral("bu dosyada çağrı geçmişi yok"));
    // A listing reads the whole file, twice for the table: mapped, its pages are read from the
    // system's cache in place instead of one system call and one copy each.
    SqlStatement(m_database, QStringLiteral("PRAGMA mmap_size = %1").arg(MappedBytes)).exec();
}

void HistoryStore::prepareForWriting() {
    // WAL lets readers list the file while we write; FULL syncs every commit, so that a call the
    // window has shown is on the disk before the next event.
    if (journalMode(m_database) != QLatin1String("wal"))
        refuse(QStringLiteral("WAL kipine geçilemiyor"));
    SqlStatement(m_database, QStringLiteral("PRAGMA synchronous = FULL")).exec();

    // Taking the write lock first finds a file we may not write before any call is lost, and
    // keeps two programs from bringing the schema forward at once.
    SqlStatement(m_database, QStringLiteral("BEGIN IMMEDIATE")).exec();
    try {
        const int version = checkedVersion(m_database);
        if (version < schema::CurrentVersion)
            schema::migrate(m_database, version);
        SqlStatement(m_database, QStringLiteral("COMMIT")).exec();
    } catch (const EHistoryError&) {
        m_database.rollback();
        throw;
    }
    m_insert = std::make_unique<SqlStatement>(
        m_database,
        QStringLiteral("INSERT INTO calls (received, received_utc, line, number, date_time, "
                       "serial, call_number, other_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    m_unpublished = std::make_unique<SqlStatement>(
        m_database, QStringLiteral("SELECT id, received, line, number, date_time, serial, "
                                   "call_number, other_text FROM calls "
                                   "WHERE published = 0 AND id > ? ORDER BY id LIMIT ?"));
    m_markPublished = std::make_unique<SqlStatement>(
        m_database, QStringLiteral("UPDATE calls SET published = 1 WHERE id = ?"));
    m_countWaiting = std::make_unique<SqlStatement>(
        m_database, QStringLiteral("SELECT count(*) FROM calls WHERE published = 0 AND id > ?"));
    // Published 2: given up, neither waiting nor sent.
    m_giveUp = std::make_unique<SqlStatement>(
        m_database, QStringLiteral("UPDATE calls SET published = 2 WHERE id IN (SELECT id FROM "
                                   "calls WHERE published = 0 AND id > ? ORDER BY id LIMIT ?)"));
}

qint64 HistoryStore::append(const ShownCall& call) {
    // A single INSERT is its own transaction: committed, and synced, when exec returns.
    try {
        m_insert->bind(localTimeWithOffset(call.received))
            .bind(call.received.toMSecsSinceEpoch())
            .bind(text(call.line))
            .bind(text(call.number))
            .bind(text(call.dateTime))
            .bind(text(call.deviceId))
            .bind(call.callNumber)
            .bind(text(call.otherText))
            .exec();
        return m_insert->lastInsertId();
    } catch (const EHistoryError& error) {
        throw EHistoryError(m_path + QStringLiteral(": ") + error.message());
    }
}

std::vector<HistoryStore::StoredCall> HistoryStore::unpublished(qint64 afterId, int limit) {
    std::vector<StoredCall> calls;
    try {
        m_unpublished->bind(afterId).bind(limit).exec();
        while (m_unpublished->next()) {
            StoredCall stored;
            stored.id = m_unpublished->value(0).toLongLong();
            // The stored text carries its offset, so the call reads back as it was received.
            stored.call.received =
                QDateTime::fromString(m_unpublished->value(1).toString(), Qt::ISODate);
            stored.call.line = m_unpublished->value(2).toString();
            stored.call.number = m_unpublished->value(3).toString();
            stored.call.dateTime = m_unpublished->value(4).toString();
            stored.call.deviceId = m_unpublished->value(5).toString();
            stored.call.callNumber = m_unpublished->value(6).toInt();
            stored.call.otherText = m_unpublished->value(7).toString();
            calls.push_back(std::move(stored));
        }
    } catch (const EHistoryError& error) {
        throw EHistoryError(m_path + QStringLiteral(": ") + error.message());
    }
    return calls;
}

void HistoryStore::markPublished(qint64 id) {
    try {
        m_markPublished->bind(id).exec();
    } catch (const EHistoryError& error) {
        throw EHistoryError(m_path + QStringLiteral(": ") + error.message());
    }
}

int HistoryStore::waitingCount(qint64 afterId) {
    try {
        m_countWaiting->bind(afterId).exec();
        return m_countWaiting->next() ? m_countWaiting->value(0).toInt() : 0;
    } catch (const EHistoryError& error) {
        throw EHistoryError(m_path + QStringLiteral(": ") + error.message());
    }
}

int HistoryStore::giveUpWaiting(qint64 afterId, int count) {
    try {
        m_giveUp->bind(afterId).bind(count).exec();
        return m_giveUp->numRowsAffected();
    } catch (const EHistoryError& error) {
        throw EHistoryError(m_path + QStringLiteral(": ") + error.message());
    }
}

} // namespace history
