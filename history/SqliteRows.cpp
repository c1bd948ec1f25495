#include "history/SqliteRows.h"

#include "history/HistoryError.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

namespace history {

SqliteRows::SqliteRows(QSqlDatabase& database, const QString& sql, const QVariantList& values) {
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0 || !database.isOpen())
        throw EHistoryError(QStringLiteral("açık SQLite bağlantısı yok"));
    m_handle = *static_cast<sqlite3* const*>(handle.constData());
    try {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &m_statement,
                               nullptr) != SQLITE_OK)
            fail();
        for (int i = 0; i < values.size(); ++i)
            bind(i + 1, values[i]);
    } catch (const EHistoryError&) {
        sqlite3_finalize(m_statement);
        throw;
    }
}

void SqliteRows::bind(int index, const QVariant& value) {
    int bound = SQLITE_OK;
    if (value.typeId() == QMetaType::QString) {
        const QByteArray utf8 = value.toString().toUtf8();
        bound = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()),
                                  SQLITE_TRANSIENT);
    } else {
        bound = sqlite3_bind_int64(m_statement, index, value.toLongLong());
    }
    if (bound != SQLITE_OK)
        fail();
}

SqliteRows::~SqliteRows() {
    sqlite3_finalize(m_statement);
}

bool SqliteRows::next() {
    const int stepped = sqlite3_step(m_statement);
    if (stepped == SQLITE_ROW)
        return true;
    if (stepped != SQLITE_DONE)
        fail();
    return false;
}

QByteArrayView SqliteRows::text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
}

void SqliteRows::fail() const {
    throw EHistoryError(QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

} // namespace history
