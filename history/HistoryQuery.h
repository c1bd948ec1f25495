#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QSqlDatabase;

namespace history {

// Which calls to list: all of them unless narrowed.
struct HistoryFilter {
    std::optional<QDateTime> since; // received at or after
    std::optional<QString> line;    // exactly this line
    std::optional<QString> number;  // numbers that contain this text
    std::optional<qint64> limit;    // only the newest so many
};

// The columns of a listed call, in the order they are listed.
enum Column { Received, Line, Number, DateTime, Serial, CallNumber, OtherText, ColumnCount };
// A listed call's texts in UTF-8, valid while it is being visited.
using CallRow = std::array<QByteArrayView, ColumnCount>;
using ColumnWidths = std::array<int, ColumnCount>;

// The widest text of each column but the last over the whole history, in characters (code
// points), whatever a listing's filter: every listed row fits, and no call is read to know it.
ColumnWidths columnWidths(QSqlDatabase& database);

// Hands each call the filter lets through to visit, oldest first. Throws EHistoryError.
void forEachCall(QSqlDatabase& database, const HistoryFilter& filter,
                 const std::function<void(const CallRow&)>& visit);

} // namespace history
