// callerid-history: lists the calls Caller ID Test stored in its history (--help for the options).
#include "history/HistoryCommand.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("callerid-history"));
    return history::runHistoryCommand(QCoreApplication::arguments(), stdout, stderr);
}
