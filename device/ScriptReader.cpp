#include "device/ScriptReader.h"

#include "platform/Exceptions.h"

#include <algorithm>

namespace script {

namespace {

constexpr qint64 ReadBytes = 64 * 1024;

qsizetype lineBreakFrom(const QByteArray& buffer, qsizetype from) {
    for (qsizetype i = from; i < buffer.size(); ++i)
        if (buffer[i] == '\n' || buffer[i] == '\r')
            return i;
    return -1;
}

// Line ends before index; a CR LF is one.
int lineEndsBefore(const QByteArray& buffer, qsizetype index) {
    int count = 0;
    for (qsizetype i = 0; i < index; ++i)
        if (buffer[i] == '\n' ? i == 0 || buffer[i - 1] != '\r' : buffer[i] == '\r')
            ++count;
    return count;
}

} // namespace

ScriptReader::ScriptReader(QIODevice& device, QString fileName, Bounds bounds)
    : m_device(device)
    , m_fileName(std::move(fileName))
    , m_bounds(bounds) {}

bool ScriptReader::next(QByteArray& line) {
    for (;;) {
        const qsizetype end = lineBreakFrom(m_buffer, m_start);
        const qsizetype length = (end < 0 ? m_buffer.size() : end) - m_start;
        if (length > m_bounds.lineBytes) {
            ++m_lineNumber;
            refuse(QStringLiteral("satır %1 bayttan uzun").arg(m_bounds.lineBytes));
        }
        // A CR at the end of what has been read may be the first half of a CR LF.
        const bool lineComplete = end >= 0 && (m_buffer[end] == '\n' || end + 1 < m_buffer.size());
        if (lineComplete || m_ended) {
            if (end < 0 && length == 0)
                return false;
            line = m_buffer.mid(m_start, length);
            m_start += length;
            if (end >= 0)
                m_start += m_buffer[end] == '\r' && m_buffer.mid(end + 1, 1) == "\n" ? 2 : 1;
            ++m_lineNumber;
            return true;
        }
        m_ended = !fill();
    }
}

bool ScriptReader::fill() {
    m_buffer.remove(0, m_start);
    m_start = 0;
    const qsizetype had = m_buffer.size();
    m_buffer.resize(had + ReadBytes);
    const qint64 got = m_device.read(m_buffer.data() + had, ReadBytes);
    m_buffer.resize(had + std::max<qint64>(got, 0));
    if (got < 0) {
        ++m_lineNumber;
        refuse(QStringLiteral("okunamıyor: %1").arg(m_device.errorString()));
    }
    m_total += got;
    if (m_total > m_bounds.fileBytes) {
        // The line that holds the first byte past the bound.
        const qsizetype past = qsizetype(m_bounds.fileBytes - (m_total - m_buffer.size()));
        const int lineNumber = m_lineNumber + 1 + lineEndsBefore(m_buffer, past);
        throw EControlError(
            QStringLiteral("%1:%2: betik %3 bayttan büyük")
                .arg(m_fileName, QString::number(lineNumber), QString::number(m_bounds.fileBytes)));
    }
    return got > 0;
}

void ScriptReader::refuse(const QString& what) const {
    throw EControlError(
        QStringLiteral("%1:%2: %3").arg(m_fileName, QString::number(m_lineNumber), what));
}

} // namespace script
