// callerid-history: its three forms, what narrows the list, and its answers to wrong usage and to
// a history it cannot read.
#include "fixtures/HistoryFixtures.h"
#include "history/HistoryCommand.h"
#include "history/HistoryStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <cstdio>
#include <ctime>

using history::HistoryStore;

namespace {

ShownCall call(const QString& received, const QString& line, const QString& number,
               const QString& dateTime, const QString& serial, int callNumber,
               const QString& otherText) {
    return {QDateTime::fromString(received, Qt::ISODate),
            serial,
            line,
            number,
            dateTime,
            otherText,
            callNumber};
}

// Four calls, the last three on 21 December (local time +03:00), with text that needs care in
// every form: a comma and quotes, a line break, a terminal escape, a bidirectional override.
const QList<ShownCall> Calls = {
    call("2026-12-20T23:59:59+03:00", "1", "05321234567", "20.12 23:59", "CL4-1", 1, "AHMET"),
    call("2026-12-21T08:00:00+03:00", "2", "0212,555\"01\"", "21.12 08:00", "CL4-1", 2,
         "ŞEN\r\nYILMAZ"),
    call("2026-12-21T09:30:00+03:00", "2", "\x1b[2J05550000", "21.12 09:30", "CL4-1", 3,
         "\u202eevil\x07"),
    call("2026-12-21T10:00:00+03:00", "4", "04440000", "21.12 10:00", "CL4-2", 4, ""),
};

struct Result {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

QByteArray readBack(std::FILE* file) {
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file))
        bytes.append(buffer, qsizetype(n));
    std::fclose(file);
    return bytes;
}

Result run(const QStringList& arguments) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int exitCode = history::runHistoryCommand(
        QStringList{QStringLiteral("callerid-history")} + arguments, out, err);
    std::fflush(out);
    std::fflush(err);
    return {exitCode, readBack(out), readBack(err)};
}

} // namespace

class HistoryCommandTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void initTestCase() {
        // Dates without an offset are local time: here, UTC.
        qputenv("TZ", "UTC");
        tzset();
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("history.sqlite"));
        HistoryStore store(m_path, HistoryStore::Access::ReadWrite);
        for (const ShownCall& shown : Calls)
            store.append(shown);
    }

    void listings_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("table: aligned, escapes and controls replaced")
            << QStringList{}
            << QByteArray(
                   "RECEIVED                   LINE  NUMBER        DATE/TIME    SERIAL  CALL  "
                   "OTHER TEXT\n"
                   "2026-12-20T23:59:59+03:00  1     05321234567   20.12 23:59  CL4-1   1     "
                   "AHMET\n"
                   "2026-12-21T08:00:00+03:00  2     0212,555\"01\"  21.12 08:00  CL4-1   2     "
                   "\xc5\x9e"
                   "EN\xef\xbf\xbd\xef\xbf\xbdYILMAZ\n"
                   "2026-12-21T09:30:00+03:00  2     \xef\xbf\xbd[2J05550000  21.12 09:30  "
                   "CL4-1   3     \xef\xbf\xbd"
                   "evil\xef\xbf\xbd\n"
                   "2026-12-21T10:00:00+03:00  4     04440000      21.12 10:00  CL4-2   4\n");
        QTest::newRow("CSV: RFC 4180 quoting, CRLF")
            << QStringList{"--csv"}
            << QByteArray("received,line,number,date_time,serial,call_number,other_text\r\n"
                          "2026-12-20T23:59:59+03:00,1,05321234567,20.12 23:59,CL4-1,1,AHMET\r\n"
                          "2026-12-21T08:00:00+03:00,2,\"0212,555\"\"01\"\"\",21.12 08:00,CL4-1,2,"
                          "\"\xc5\x9e"
                          "EN\r\nYILMAZ\"\r\n"
                          "2026-12-21T09:30:00+03:00,2,\x1b[2J05550000,21.12 09:30,CL4-1,3,"
                          "\xe2\x80\xae"
                          "evil\x07\r\n"
                          "2026-12-21T10:00:00+03:00,4,04440000,21.12 10:00,CL4-2,4,\r\n");
        QTest::newRow("JSON lines: escapes, the call number a number")
            << QStringList{"--json", "--line", "2"}
            << QByteArray(
                   "{\"received\":\"2026-12-21T08:00:00+03:00\",\"line\":\"2\",\"number\":"
                   "\"0212,555\\\"01\\\"\",\"date_time\":\"21.12 08:00\",\"serial\":\"CL4-1\","
                   "\"call_number\":2,\"other_text\":\"\xc5\x9e"
                   "EN\\u000d\\u000aYILMAZ\"}\n"
                   "{\"received\":\"2026-12-21T09:30:00+03:00\",\"line\":\"2\",\"number\":"
                   "\"\\u001b[2J05550000\",\"date_time\":\"21.12 09:30\",\"serial\":\"CL4-1\","
                   "\"call_number\":3,\"other_text\":\"\xe2\x80\xae"
                   "evil\\u0007\"}\n");
        QTest::newRow("since a day, local time")
            << QStringList{"--csv", "--since", "2026-12-21", "--number", "0000"}
            << QByteArray("received,line,number,date_time,serial,call_number,other_text\r\n"
                          "2026-12-21T09:30:00+03:00,2,\x1b[2J05550000,21.12 09:30,CL4-1,3,"
                          "\xe2\x80\xae"
                          "evil\x07\r\n"
                          "2026-12-21T10:00:00+03:00,4,04440000,21.12 10:00,CL4-2,4,\r\n");
        QTest::newRow("since a moment with its offset")
            << QStringList{"--csv", "--since", "2026-12-21T09:30:00+03:00"}
            << QByteArray("received,line,number,date_time,serial,call_number,other_text\r\n"
                          "2026-12-21T09:30:00+03:00,2,\x1b[2J05550000,21.12 09:30,CL4-1,3,"
                          "\xe2\x80\xae"
                          "evil\x07\r\n"
                          "2026-12-21T10:00:00+03:00,4,04440000,21.12 10:00,CL4-2,4,\r\n");
        QTest::newRow("since a local moment, a space for the T")
            << QStringList{"--json", "--since", "2026-12-21 06:59:59"}
            << QByteArray("{\"received\":\"2026-12-21T10:00:00+03:00\",\"line\":\"4\",\"number\":"
                          "\"04440000\",\"date_time\":\"21.12 10:00\",\"serial\":\"CL4-2\","
                          "\"call_number\":4,\"other_text\":\"\"}\n");
        QTest::newRow("the newest two, newest last")
            << QStringList{"--limit", "2", "--number", "0"}
            << QByteArray(
                   "RECEIVED                   LINE  NUMBER        DATE/TIME    SERIAL  CALL  "
                   "OTHER TEXT\n"
                   "2026-12-21T09:30:00+03:00  2     \xef\xbf\xbd[2J05550000  21.12 09:30  "
                   "CL4-1   3     \xef\xbf\xbd"
                   "evil\xef\xbf\xbd\n"
                   "2026-12-21T10:00:00+03:00  4     04440000      21.12 10:00  CL4-2   4\n");
        QTest::newRow("nothing matches: the header alone, as wide as the history")
            << QStringList{"--line", "3"}
            << QByteArray(
                   "RECEIVED                   LINE  NUMBER        DATE/TIME    SERIAL  CALL  "
                   "OTHER TEXT\n");
        QTest::newRow("a number is text, not a pattern")
            << QStringList{"--json", "--number", "%"} << QByteArray();
    }
    void listings() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, expected);
        const Result result = run(arguments + QStringList{"--database", m_path});
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, expected);
    }

    void anOlderHistoryIsListedAsItIs() {
        const QString path = m_dir.filePath(QStringLiteral("old.sqlite"));
        historyfixtures::execute(path, historyfixtures::versionOneSchema());
        const Result result = run({"--database", path});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out,
                 QByteArray("RECEIVED                   LINE  NUMBER       DATE/TIME    SERIAL  "
                            "CALL  OTHER TEXT\n"
                            "2026-12-01T08:00:00+03:00  2     05321234567  01.12 08:00  CL4-1   "
                            "7     AYSE\n"));
        QCOMPARE(historyfixtures::storedVersion(path), 1);
    }

    void wrongUsageAndUnreadableHistories_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("two forms")
            << QStringList{"--csv", "--json"} << 2 << "birlikte kullanılamaz";
        QTest::newRow("line not a number") << QStringList{"--line", "x"} << 2 << "--line";
        QTest::newRow("line 0") << QStringList{"--line", "0"} << 2 << "1 ya da daha büyük";
        QTest::newRow("negative limit")
            << QStringList{"--limit", "-1"} << 2 << "0 ya da daha büyük";
        QTest::newRow("not a date") << QStringList{"--since", "yesterday"} << 2 << "tarih değil";
        QTest::newRow("unknown option") << QStringList{"--colour"} << 2 << "colour";
        QTest::newRow("stray argument")
            << QStringList{"calls"} << 2 << "beklenmeyen bağımsız değişken";
        QTest::newRow("missing value") << QStringList{"--limit"} << 2 << "limit";
        QTest::newRow("no history yet") << QStringList{"--database", "/nonexistent/history.sqlite"}
                                        << 1 << "böyle bir dosya yok";
        QTest::newRow("not a database")
            << QStringList{"--database", QFINDTESTDATA("tst_history_command.cpp")} << 1
            << "not a database";
    }
    void wrongUsageAndUnreadableHistories() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // A --database among the arguments comes later, and wins.
        const Result result = run(QStringList{"--database", m_path} + arguments);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.out, QByteArray());
        QVERIFY2(result.err.startsWith("callerid-history: "), result.err.constData());
        QVERIFY2(QString::fromUtf8(result.err).contains(message), result.err.constData());
    }
};

QTEST_GUILESS_MAIN(HistoryCommandTest)
#include "tst_history_command.moc"
