#pragma once

#include <QSqlQuery>
#include <QVariant>

class QSqlDatabase;

namespace history {

// One prepared statement of the history: outside text only ever reaches it as bound values, and
// every failure becomes an EHistoryError with SQLite's own words.
class SqlStatement {
public:
    // Prepares the statement; throws where SQLite refuses it.
    SqlStatement(QSqlDatabase& database, const QString& sql);

    // Binds the next placeholder, in order.
    SqlStatement& bind(const QVariant& value);
    // Runs the statement (again, with the values now bound); throws on failure.
    void exec();
    // The next row of the result: false at its end; throws where reading failed.
    bool next();
    QVariant value(int column) const { return m_query.value(column); }
    // The row id of the row the last INSERT added.
    qint64 lastInsertId() const { return m_query.lastInsertId().toLongLong(); }
    // How many rows the last UPDATE changed.
    int numRowsAffected() const { return m_query.numRowsAffected(); }

private:
    QSqlQuery m_query;
};

} // namespace history
