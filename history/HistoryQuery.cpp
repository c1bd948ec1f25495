#include "history/HistoryQuery.h"

#include "history/HistorySchema.h"
#include "history/SqlStatement.h"
#include "history/SqliteRows.h"

#include <QStringList>

#include <QVariantList>
#include <algorithm>

namespace history {

namespace {

const QString ListedColumns =
    QStringLiteral("received, line, number, date_time, serial, call_number, other_text");

// The calls the filter lets through, as a subquery with its values to bind in order. The newest N
// are taken in descending order of id; whoever reads them puts them back in order.
struct Selection {
    QString sql;
    QVariantList values;
};

Selection select(const HistoryFilter& filter) {
    QStringList conditions;
    Selection selection;
    if (filter.since) {
        conditions << QStringLiteral("received_utc >= ?");
        selection.values << filter.since->toMSecsSinceEpoch();
    }
    if (filter.line) {
        conditions << QStringLiteral("line = ?");
        selection.values << *filter.line;
    }
    if (filter.number) {
        conditions << QStringLiteral("instr(number, ?) > 0");
        selection.values << *filter.number;
    }
    selection.sql = QStringLiteral("SELECT id, ") + ListedColumns + QStringLiteral(" FROM calls");
    if (!conditions.isEmpty())
        selection.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (filter.limit) {
        selection.sql += QStringLiteral(" ORDER BY id DESC LIMIT ?");
        selection.values << *filter.limit;
    }
    return selection;
}

} // namespace

ColumnWidths columnWidths(QSqlDatabase& database) {
    // An older file, not yet brought forward by the program, is measured call by call.
    const QString sql = schema::version(database) >= 3
                            ? QStringLiteral("SELECT received, line, number, date_time, serial, "
                                             "call_number FROM widths")
                            : QStringLiteral("SELECT ") + QLatin1String(schema::WidestTexts) +
                                  QStringLiteral(" FROM calls");
    SqlStatement statement(database, sql);
    statement.exec();
    ColumnWidths widths{};
    if (statement.next()) {
        for (int column = 0; column < ColumnCount - 1; ++column)
            widths[std::size_t(column)] = statement.value(column).toInt();
    }
    return widths;
}

void forEachCall(QSqlDatabase& database, const HistoryFilter& filter,
                 const std::function<void(const CallRow&)>& visit) {
    const Selection selection = select(filter);
    SqliteRows rows(database,
                    QStringLiteral("SELECT ") + ListedColumns + QStringLiteral(" FROM (") +
                        selection.sql + QStringLiteral(") ORDER BY id"),
                    selection.values);
    CallRow row;
    while (rows.next()) {
        for (int column = 0; column < ColumnCount; ++column)
            row[std::size_t(column)] = rows.text(column);
        visit(row);
    }
}

} // namespace history
