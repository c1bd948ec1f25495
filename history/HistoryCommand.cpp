#include "history/HistoryCommand.h"

#include "history/HistoryError.h"
#include "history/HistoryFormats.h"
#include "history/HistoryQuery.h"
#include "history/HistoryStore.h"

#include <QCommandLineParser>
#include <QDate>

#include <optional>
#include <string>

namespace history {

namespace {

constexpr int ExitListed = 0;
constexpr int ExitUnreadable = 1;
constexpr int ExitUsage = 2;

enum class Form { Table, Csv, JsonLines };

struct Request {
    QString path;
    Form form = Form::Table;
    HistoryFilter filter;
};

// A wrong argument, with what the user should know about it.
struct UsageError {
    QString message;
};

// Collects output and writes it in large pieces: a million lines should not be a million writes.
class Output {
public:
    explicit Output(std::FILE* file)
        : m_file(file) {
        m_buffer.reserve(std::size_t(FlushSize) + (1 << 12));
    }
    ~Output() { flush(); }
    // The buffer to append to; written out once it holds enough.
    std::string& buffer() {
        if (m_buffer.size() >= FlushSize)
            flush();
        return m_buffer;
    }
    void flush() {
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file);
        m_buffer.clear();
    }

private:
    static constexpr std::size_t FlushSize = 1 << 16;
    std::FILE* m_file;
    std::string m_buffer;
};

void print(std::FILE* file, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file);
}

// "2026-12-01" (from the start of that day, local time) or "2026-12-01T09:30[:00]" (local time,
// unless an offset or Z follows), with a space allowed in place of the T.
QDateTime parseSince(const QString& text) {
    // QDate reads the date at the start of a longer text too: a date alone is ten characters.
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (text.size() == 10 && date.isValid())
        return date.startOfDay();
    QString dateTime = text;
    if (dateTime.size() > 10 && dateTime[10] == u' ')
        dateTime[10] = u'T';
    const QDateTime parsed = QDateTime::fromString(dateTime, Qt::ISODate);
    if (!parsed.isValid())
        throw UsageError{QStringLiteral("--since: tarih değil: %1 (YYYY-MM-DD ya da "
                                        "YYYY-MM-DDTHH:MM[:SS], yerel saat)")
                             .arg(text)};
    return parsed;
}

qint64 parseCount(const QString& option, const QString& text, qint64 least) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < least)
        throw UsageError{QStringLiteral("--%1: %2 ya da daha büyük bir tam sayı değil: %3")
                             .arg(option, QString::number(least), text)};
    return value;
}

Request parseArguments(QCommandLineParser& parser, const QStringList& arguments) {
    const QCommandLineOption csv(QStringLiteral("csv"), QStringLiteral("CSV (RFC 4180, UTF-8)."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("JSON lines: one object a call."));
    const QCommandLineOption since(QStringLiteral("since"),
                                   QStringLiteral("Calls received at or after DATE (local time): "
                                                  "YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS]."),
                                   QStringLiteral("DATE"));
    const QCommandLineOption line(QStringLiteral("line"), QStringLiteral("Calls on line N."),
                                  QStringLiteral("N"));
    const QCommandLineOption number(QStringLiteral("number"),
                                    QStringLiteral("Calls whose number contains TEXT."),
                                    QStringLiteral("TEXT"));
    const QCommandLineOption limit(QStringLiteral("limit"),
                                   QStringLiteral("Only the newest N calls (still newest last)."),
                                   QStringLiteral("N"));
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral("The history file (default: %1).").arg(HistoryStore::defaultPath()),
        QStringLiteral("FILE"), HistoryStore::defaultPath());
    parser.setApplicationDescription(
        QStringLiteral("Lists the calls that Caller ID Test stored, newest last."));
    parser.addOptions({csv, json, since, line, number, limit, database});
    parser.addHelpOption();

    if (!parser.parse(arguments))
        throw UsageError{parser.errorText()};
    if (!parser.positionalArguments().isEmpty())
        throw UsageError{QStringLiteral("beklenmeyen bağımsız değişken: %1")
                             .arg(parser.positionalArguments().constFirst())};
    if (parser.isSet(csv) && parser.isSet(json))
        throw UsageError{QStringLiteral("--csv ile --json birlikte kullanılamaz")};

    Request request;
    request.path = parser.value(database);
    request.form = parser.isSet(csv)    ? Form::Csv
                   : parser.isSet(json) ? Form::JsonLines
                                        : Form::Table;
    if (parser.isSet(since))
        request.filter.since = parseSince(parser.value(since));
    if (parser.isSet(line))
        request.filter.line =
            QString::number(parseCount(QStringLiteral("line"), parser.value(line), 1));
    if (parser.isSet(number))
        request.filter.number = parser.value(number);
    if (parser.isSet(limit))
        request.filter.limit = parseCount(QStringLiteral("limit"), parser.value(limit), 0);
    return request;
}

void list(const Request& request, std::FILE* out) {
    HistoryStore store(request.path, HistoryStore::Access::ReadOnly);
    Output output(out);
    switch (request.form) {
    case Form::Table: {
        const ColumnWidths widths = formats::tableWidths(columnWidths(store.database()));
        formats::appendTableHeader(output.buffer(), widths);
        forEachCall(store.database(), request.filter, [&](const CallRow& row) {
            formats::appendTableRow(output.buffer(), row, widths);
        });
        break;
    }
    case Form::Csv:
        formats::appendCsvHeader(output.buffer());
        forEachCall(store.database(), request.filter,
                    [&](const CallRow& row) { formats::appendCsvRow(output.buffer(), row); });
        break;
    case Form::JsonLines:
        forEachCall(store.database(), request.filter,
                    [&](const CallRow& row) { formats::appendJsonRow(output.buffer(), row); });
        break;
    }
}

} // namespace

int runHistoryCommand(const QStringList& arguments, std::FILE* out, std::FILE* err) {
    QCommandLineParser parser;
    Request request;
    try {
        request = parseArguments(parser, arguments);
    } catch (const UsageError& error) {
        print(err, QStringLiteral("callerid-history: %1\nYardım için: callerid-history --help\n")
                       .arg(error.message));
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        print(out, parser.helpText());
        return ExitListed;
    }
    try {
        list(request, out);
    } catch (const EHistoryError& error) {
        std::fflush(out);
        print(err, QStringLiteral("callerid-history: %1\n").arg(error.message()));
        return ExitUnreadable;
    }
    return ExitListed;
}

} // namespace history
