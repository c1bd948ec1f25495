#pragma once

#include "history/HistoryQuery.h"

#include <QByteArray>
#include <QByteArrayView>

#include <string>

// The forms in which callerid-history lists calls, all in UTF-8. Each appends to out, a plain
// string whose appends are inlined: a million calls are listed in one pass, no buffer per line.
namespace history::formats {

// The widths that fit both the table's titles and the data.
ColumnWidths tableWidths(const ColumnWidths& dataWidths);
// The table's header and its rows: columns padded to the widths, two spaces apart, the last one
// unpadded and no line ending in spaces. Outside text is made harmless on a terminal: control
// characters (C0, DEL, C1), line and paragraph separators, the bidirectional controls and malformed
// UTF-8 each become U+FFFD, so nothing can move the cursor, recolour or reorder what follows.
void appendTableHeader(std::string& out, const ColumnWidths& widths);
void appendTableRow(std::string& out, const CallRow& row, const ColumnWidths& widths);

// RFC 4180: fields quoted where they hold a comma, a quote, CR or LF, quotes doubled, CRLF after
// each record; the first record names the fields.
void appendCsvHeader(std::string& out);
void appendCsvRow(std::string& out, const CallRow& row);

// One JSON object a line, the call number a number and everything else a string.
void appendJsonRow(std::string& out, const CallRow& row);

} // namespace history::formats
