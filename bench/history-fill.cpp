// bench-history-fill FILE [COUNT]: writes a call history of COUNT calls (default 1000000) to FILE,
// a new file, through the program's own store, for the benchmark to time callerid-history on.
// The calls come in one transaction: filling is not what is measured.
#include "history/HistoryError.h"
#include "history/HistoryStore.h"
#include "monitor/ShownCall.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Usage: bench-history-fill FILE [COUNT]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1000000;
    QFile::remove(path);
    try {
        history::HistoryStore store(path, history::HistoryStore::Access::ReadWrite);
        const QStringList numbers = {QStringLiteral("0533 692 89 60"),
                                     QStringLiteral("02125550101"), QStringLiteral("05321234567"),
                                     QStringLiteral("03124440000")};
        // A call every 20 s, ending now.
        const QDateTime now = QDateTime::currentDateTime();
        store.database().transaction();
        for (long i = 0; i < count; ++i) {
            ShownCall call;
            call.received = now.addSecs(20 * (i - count));
            call.deviceId = QStringLiteral("CL4-278811");
            call.line = QString::number(i % 4 + 1);
            call.number = numbers[int(i % 4)];
            call.dateTime = call.received.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
            call.otherText = i % 3 == 0 ? QStringLiteral("AHMET YILMAZ") : QString();
            call.callNumber = std::int32_t(i % 100000 + 1);
            store.append(call);
        }
        store.database().commit();
    } catch (const EHistoryError& error) {
        std::fprintf(stderr, "bench-history-fill: %s\n", error.what());
        return 1;
    }
    return 0;
}
