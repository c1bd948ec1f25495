#include "history/HistorySchema.h"

#include "history/HistoryError.h"
#include "history/SqlStatement.h"

#include <QSqlDatabase>
#include <QStringList>

#include <array>

namespace history::schema {

namespace {

// What each version adds, in order; index 0 takes a new file to version 1.
const std::array<QStringList, CurrentVersion> Steps = {
    // Version 1: the calls, in the order they were shown. Received holds the local time with its
    // UTC offset as the user read it; received_utc (ms since the epoch) orders and filters by time
    // whatever the offset was.
    QStringList{QStringLiteral("CREATE TABLE calls ("
                               "id INTEGER PRIMARY KEY,"
                               "received TEXT NOT NULL,"
                               "received_utc INTEGER NOT NULL,"
                               "line TEXT NOT NULL,"
                               "number TEXT NOT NULL,"
                               "date_time TEXT NOT NULL,"
                               "serial TEXT NOT NULL,"
                               "call_number INTEGER NOT NULL,"
                               "other_text TEXT NOT NULL)"),
                QStringLiteral("CREATE INDEX calls_by_received ON calls (received_utc)")},
    // Version 2: whether a call has gone out to the publisher, so that the history is also the
    // queue of calls still to send; the partial index finds them without reading the rest.
    QStringList{QStringLiteral("ALTER TABLE calls ADD COLUMN published INTEGER NOT NULL DEFAULT 0"),
                QStringLiteral("CREATE INDEX calls_unpublished ON calls (id) WHERE published = 0")},
};

} // namespace

int version(QSqlDatabase& database) {
    SqlStatement query(database, QStringLiteral("PRAGMA user_version"));
    query.exec();
    return query.next() ? query.value(0).toInt() : 0;
}

void migrate(QSqlDatabase& database, int fromVersion) {
    for (int step = fromVersion; step < CurrentVersion; ++step) {
        for (const QString& statement : Steps[std::size_t(step)])
            SqlStatement(database, statement).exec();
    }
    SqlStatement(database, QStringLiteral("PRAGMA user_version = %1").arg(CurrentVersion)).exec();
}

} // namespace history::schema
