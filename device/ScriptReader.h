#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace script {

// How much of a script the program takes in: a script is a session's timeline, typed or written
// by a tool, and a file far beyond these is a mistake (a device, a wrong file) to refuse early.
struct Bounds {
    qint64 lineBytes = 64 * 1024;
    qint64 fileBytes = 4 * 1024 * 1024;
};

// Reads a script's lines one at a time, as they come from the device, never holding more than a
// line and one read ahead. LF, CR LF and a lone CR each end a line. Throws EControlError
// "FILE:LINE: ..." when a line or the file passes its bound, or the device fails.
class ScriptReader {
public:
    ScriptReader(QIODevice& device, QString fileName, Bounds bounds = {});

    // The next line without its line break; false after the last.
    bool next(QByteArray& line);
    // The number of the line next() returned last, from 1.
    int lineNumber() const { return m_lineNumber; }

private:
    // Reads more into the buffer; false at the end of the device.
    bool fill();
    [[noreturn]] void refuse(const QString& what) const;

    QIODevice& m_device;
    QString m_fileName;
    Bounds m_bounds;
    QByteArray m_buffer;
    qsizetype m_start = 0;
    qint64 m_total = 0;
    bool m_ended = false;
    int m_lineNumber = 0;
};

} // namespace script
