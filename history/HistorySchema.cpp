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
    // Version 2: whether a call has gone out to the publisher (0 waiting, 1 published, 2 given up
    // by a full queue), so that the history is also the queue of calls still to send; the
    // partial index finds them without reading the rest.
    QStringList{QStringLiteral("ALTER TABLE calls ADD COLUMN published INTEGER NOT NULL DEFAULT 0"),
                QStringLiteral("CREATE INDEX calls_unpublished ON calls (id) WHERE published = 0")},
    // Version 3: the widest text of each column but the last, kept by the insert itself, so that
    // a table of a million calls is aligned without reading them twice.
    QStringList{QStringLiteral("CREATE TABLE widths (received INTEGER NOT NULL, "
                               "line INTEGER NOT NULL, number INTEGER NOT NULL, "
                               "date_time INTEGER NOT NULL, serial INTEGER NOT NULL, "
                               "call_number INTEGER NOT NULL)"),
                QStringLiteral("INSERT INTO widths SELECT ") + WidestTexts +
                    QStringLiteral(" FROM calls"),
                QStringLiteral("CREATE TRIGGER calls_widen AFTER INSERT ON calls BEGIN "
                               "UPDATE widths SET "
                               "received = max(received, length(NEW.received)), "
                               "line = max(line, length(NEW.line)), "
                               "number = max(number, length(NEW.number)), "
                               "date_time = max(date_time, length(NEW.date_time)), "
                               "serial = max(serial, length(NEW.serial)), "
                               "call_number = max(call_number, length(NEW.call_number)); "
                               "END")},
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
