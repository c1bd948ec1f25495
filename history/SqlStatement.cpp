#include "history/SqlStatement.h"

#include "history/HistoryError.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace history {

namespace {

[[noreturn]] void fail(const QSqlError& error) {
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    throw EHistoryError(text);
}

} // namespace

SqlStatement::SqlStatement(QSqlDatabase& database, const QString& sql)
    : m_query(database) {
    // Rows are read once, in order: nothing is cached behind them.
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        fail(m_query.lastError());
}

SqlStatement& SqlStatement::bind(const QVariant& value) {
    m_query.addBindValue(value);
    return *this;
}

void SqlStatement::exec() {
    if (!m_query.exec())
        fail(m_query.lastError());
}

bool SqlStatement::next() {
    if (m_query.next())
        return true;
    if (m_query.lastError().isValid())
        fail(m_query.lastError());
    return false;
}

} // namespace history
