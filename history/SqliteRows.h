#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariantList>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace history {

// The rows of one query, read through SQLite's own interface on a connection that Qt SQL opened.
// Listing a million calls through QSqlQuery costs a QVariant and a UTF-16 copy per value, several
// seconds in all; here each value is SQLite's UTF-8 text in place, valid until the next row.
class SqliteRows {
public:
    // Prepares sql with the values bound in order (integers and texts); throws EHistoryError.
    SqliteRows(QSqlDatabase& database, const QString& sql, const QVariantList& values);
    ~SqliteRows();
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    // Steps to the next row: false after the last; throws EHistoryError where reading failed.
    bool next();
    QByteArrayView text(int column) const;

private:
    void bind(int index, const QVariant& value);
    [[noreturn]] void fail() const;

    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace history
