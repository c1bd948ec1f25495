#pragma once

class QSqlDatabase;

// The history's tables, versioned by SQLite's user_version. Each version adds to the one before, so
// a file of any older version is brought forward step by step, and nothing is ever rewritten.
namespace history::schema {

// The version this program writes.
constexpr int CurrentVersion = 3;

// The widest text of each column but the last over every call, in characters, as SQL that reads
// the calls; a file of version 3 or later keeps the answer in its table widths.
inline constexpr char WidestTexts[] =
    "coalesce(max(length(received)), 0), coalesce(max(length(line)), 0), "
    "coalesce(max(length(number)), 0), coalesce(max(length(date_time)), 0), "
    "coalesce(max(length(serial)), 0), coalesce(max(length(call_number)), 0)";

// The file's version; 0 for a new, empty file. Throws EHistoryError where the file cannot be read.
int version(QSqlDatabase& database);

// Brings a file of an older version up to CurrentVersion, inside the caller's write transaction.
void migrate(QSqlDatabase& database, int fromVersion);

} // namespace history::schema
