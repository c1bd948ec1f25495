#pragma once

#include <QStringList>

#include <cstdio>

namespace history {

// callerid-history: lists the call history, oldest first, on out; errors go to err. The arguments
// include the program's name first. Returns the exit code: 0 when listed, 1 where the history
// cannot be read, 2 on wrong usage.
int runHistoryCommand(const QStringList& arguments, std::FILE* out, std::FILE* err);

} // namespace history
