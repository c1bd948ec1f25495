#pragma once

#include "history/SqlStatement.h"

#include <QSqlDatabase>
#include <QString>

#include "monitor/ShownCall.h"

#include <memory>
#include <vector>

namespace history {

// The history database: one SQLite file in WAL mode, so that a reader lists it while the program
// writes, and a call that was committed survives a crash or a power cut.
class HistoryStore {
public:
    enum class Access { ReadWrite, ReadOnly };

    // $XDG_DATA_HOME/callerid-test/history.sqlite.
    static QString defaultPath();

    // Opens the file. Writing creates it (and its folder) where it is missing and brings an older
    // schema forward; reading opens what is there and changes nothing. Throws EHistoryError, with
    // the path, where the file cannot be opened so, is no database, or is of a newer schema.
    HistoryStore(const QString& path, Access access);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // The open connection, for queries of its own (and for a test to tighten its limits).
    QSqlDatabase& database() { return m_database; }

    // Stores one call, committed before it returns, and answers its id. Throws EHistoryError, with
    // the path, where it cannot be written (read-only file, full disk, ...).
    qint64 append(const ShownCall& call);

    // A stored call with its id, the publisher's handle on it.
    struct StoredCall {
        qint64 id = 0;
        ShownCall call;
    };
    // The calls not yet published whose id is above afterId, oldest first, at most limit of them.
    std::vector<StoredCall> unpublished(qint64 afterId, int limit);
    // Takes the call off the publisher's queue.
    void markPublished(qint64 id);
    // How many calls not yet published have an id above afterId.
    int waitingCount(qint64 afterId);
    // Gives up the oldest count of the calls not yet published whose id is above afterId: they
    // stay in the history and are never published. Answers how many there were.
    int giveUpWaiting(qint64 afterId, int count);

private:
    void openConnection(Access access);
    void prepareForReading();
    void prepareForWriting();
    void closeConnection();

    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_database;
    std::unique_ptr<SqlStatement> m_insert;
    std::unique_ptr<SqlStatement> m_unpublished;
    std::unique_ptr<SqlStatement> m_markPublished;
    std::unique_ptr<SqlStatement> m_countWaiting;
    std::unique_ptr<SqlStatement> m_giveUp;
};

} // namespace history
