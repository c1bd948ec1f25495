#pragma once

#include "device/ScriptReader.h"

#include <QList>
#include <QString>
#include <QStringList>

// A scripted device session: plain text, one event per line (LF, CR LF or CR ending it),
// "MS<TAB>VERB<TAB>ARG...", MS being milliseconds since StartMonitoring. Arguments may hold the
// escapes \\ \t \n \r and \uXXXX; an empty argument is nothing between two tabs or after the last
// one. Lines starting with '#' (after any blanks) and blank lines are skipped. A line's time may
// not be earlier than the line before it, so the file reads as the session's timeline; lines at the
// same time happen in the order they are written.

enum class ScriptVerb {
    Model,  // model TEXT: what GetParameter "devicemodel" answers from then on; empty is no device
    Serial, // serial TEXT: what GetParameter "serial" answers from then on
    Call,   // call DEVICEID LINE NUMBER DATETIME OTHER: an OnCallerID event
    Signal, // signal L1 ... L8: an OnSignalA event
    Fail,   // fail OPERATION MESSAGE: the operation fails with that description until ok
    Ok,     // ok OPERATION: the operation succeeds again
};

// The operations a fail or ok line names.
enum class ScriptOperation {
    DeviceModel, // GetParameter "devicemodel"
    Serial,      // GetParameter "serial"
    Start,       // StartMonitoring
    Property201, // the put of property 201
};

struct ScriptLine {
    qint64 ms = 0;
    ScriptVerb verb = ScriptVerb::Model;
    // Every argument after the verb, unescaped (for fail and ok the operation's name comes first).
    QStringList args;
    // The operation a fail or ok line names.
    ScriptOperation operation = ScriptOperation::DeviceModel;
    int lineNumber = 0;
};

namespace script {

// Reads and parses a UTF-8 script from device, a line at a time. Throws EControlError
// "FILE:LINE: what is wrong" at the first malformed line, or where a line or the file passes its
// bound.
QList<ScriptLine> read(QIODevice& device, const QString& fileName, Bounds bounds = {});

// Parses a script's text, as read() does.
QList<ScriptLine> parse(const QString& text, const QString& fileName);

// Reads and parses the script file of that name (bytes, as the setting gave it). Throws
// EControlError when it is no regular file, cannot be read or is malformed.
QList<ScriptLine> readFile(const QByteArray& fileName);

} // namespace script
