#pragma once

#include "history/SqlStatement.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

struct ShownCall;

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

    // Stores one call, committed before it returns. Throws EHistoryError, with the path, where it
    // cannot be written (read-only file, full disk, ...).
    void append(const ShownCall& call);

private:
    void openConnection(Access access);
    void prepareForReading();
    void prepareForWriting();
    void closeConnection();

    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_database;
    std::unique_ptr<SqlStatement> m_insert;
};

} // namespace history
