#include "history/HistoryFormats.h"

#include <QString>

#include <algorithm>

namespace history::formats {

namespace {

// The field names of CSV and JSON, and the table's titles, by column.
constexpr std::array<const char*, ColumnCount> FieldNames = {
    "received", "line", "number", "date_time", "serial", "call_number", "other_text"};
constexpr std::array<const char*, ColumnCount> Titles = {
    "RECEIVED", "LINE", "NUMBER", "DATE/TIME", "SERIAL", "CALL", "OTHER TEXT"};

constexpr char16_t Replacement = 0xFFFD;

bool printableAscii(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

bool ascii(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0; });
}

bool unsafeOnTerminal(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Hands write the text as well-formed UTF-8: most texts are ASCII and pass as they are; the rest
// go through QString, which puts U+FFFD in place of whatever is malformed.
template <class Write>
void asWellFormed(QByteArrayView utf8, Write&& write) {
    if (ascii(utf8))
        return write(utf8);
    write(QByteArrayView(QString::fromUtf8(utf8).toUtf8()));
}

// Characters as a terminal counts them: every byte that does not continue a sequence.
int codePoints(QByteArrayView utf8) {
    return int(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Appends text with each byte that escaped() picks replaced by what escape() appends for it.
template <class Picks, class Escape>
void appendEscaped(std::string& out, QByteArrayView text, Picks&& escaped, Escape&& escape) {
    auto run = text.begin();
    for (auto it = text.begin(); it != text.end(); ++it) {
        if (!escaped(*it))
            continue;
        out.append(run, std::size_t(it - run));
        escape(*it);
        run = it + 1;
    }
    out.append(run, std::size_t(text.end() - run));
}

// Outside text with every character that could steer a terminal replaced; the count of
// characters stays as it was, so the padding holds.
QByteArray terminalSafe(QByteArrayView utf8) {
    if (printableAscii(utf8))
        return utf8.toByteArray();
    QString text = QString::fromUtf8(utf8);
    std::replace_if(
        text.begin(), text.end(), [](QChar c) { return unsafeOnTerminal(c.unicode()); },
        QChar(Replacement));
    return text.toUtf8();
}

void appendCell(std::string& out, QByteArrayView cell, int width, bool last) {
    int shown = int(cell.size());
    if (printableAscii(cell)) {
        out.append(cell.data(), std::size_t(cell.size()));
    } else {
        const QByteArray safe = terminalSafe(cell);
        shown = codePoints(safe);
        out.append(safe.constData(), std::size_t(safe.size()));
    }
    if (!last)
        out.append(std::size_t(std::max(0, width - shown) + 2), ' ');
}

void endTableLine(std::string& out) {
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    out += '\n';
}

void appendCsvField(std::string& out, QByteArrayView text) {
    asWellFormed(text, [&](QByteArrayView field) {
        const auto special = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
        if (std::none_of(field.begin(), field.end(), special)) {
            out.append(field.data(), std::size_t(field.size()));
            return;
        }
        out += '"';
        appendEscaped(
            out, field, [](char c) { return c == '"'; }, [&](char) { out += "\"\""; });
        out += '"';
    });
}

void appendJsonString(std::string& out, QByteArrayView text) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    asWellFormed(text, [&](QByteArrayView utf8) {
        appendEscaped(
            out, utf8,
            [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; },
            [&](char c) {
                const auto byte = static_cast<unsigned char>(c);
                if (byte >= 0x20) {
                    out += '\\';
                    out += c;
                    return;
                }
                const char escape[] = {'\\', 'u', '0', '0', Hex[byte >> 4], Hex[byte & 0xF]};
                out.append(escape, sizeof escape);
            });
    });
    out += '"';
}

} // namespace

ColumnWidths tableWidths(const ColumnWidths& dataWidths) {
    ColumnWidths widths{};
    for (std::size_t column = 0; column < widths.size(); ++column)
        widths[column] = std::max(dataWidths[column], int(qstrlen(Titles[column])));
    return widths;
}

void appendTableHeader(std::string& out, const ColumnWidths& widths) {
    for (std::size_t column = 0; column < Titles.size(); ++column)
        appendCell(out, Titles[column], widths[column], column + 1 == Titles.size());
    endTableLine(out);
}

void appendTableRow(std::string& out, const CallRow& row, const ColumnWidths& widths) {
    for (std::size_t column = 0; column < row.size(); ++column)
        appendCell(out, row[column], widths[column], column + 1 == row.size());
    endTableLine(out);
}

void appendCsvHeader(std::string& out) {
    for (std::size_t column = 0; column < FieldNames.size(); ++column) {
        if (column > 0)
            out += ',';
        out += FieldNames[column];
    }
    out += "\r\n";
}

void appendCsvRow(std::string& out, const CallRow& row) {
    for (std::size_t column = 0; column < row.size(); ++column) {
        if (column > 0)
            out += ',';
        appendCsvField(out, row[column]);
    }
    out += "\r\n";
}

void appendJsonRow(std::string& out, const CallRow& row) {
    // Each member's opening, written once: {"received": ... ,"line": ...
    static const std::array<std::string, ColumnCount> Openings = [] {
        std::array<std::string, ColumnCount> openings;
        for (std::size_t column = 0; column < openings.size(); ++column)
            openings[column] =
                (column == 0 ? "{\"" : ",\"") + std::string(FieldNames[column]) + "\":";
        return openings;
    }();
    for (std::size_t column = 0; column < row.size(); ++column) {
        out += Openings[column];
        if (column == CallNumber)
            out.append(row[column].data(), std::size_t(row[column].size()));
        else
            appendJsonString(out, row[column]);
    }
    out += "}\n";
}

} // namespace history::formats
