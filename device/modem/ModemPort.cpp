#include "device/modem/ModemPort.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <poll.h>

namespace modem {

namespace {

constexpr int WriteTimeoutMs = 1000;

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

ModemPort::ModemPort(PortAddress address)
    : m_address(std::move(address)) {}

ModemPort::~ModemPort() = default;

ControlStatus ModemPort::open() {
    close();
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(m_address.path);
    // QSerialPort takes the port exclusively (TIOCEXCL and a lock file).
    if (!m_port->open(QIODevice::ReadWrite)) {
        const QString reason = m_port->error() == QSerialPort::DeviceNotFoundError
                                   ? QStringLiteral("böyle bir bağlantı noktası yok")
                               : m_port->error() == QSerialPort::PermissionError
                                   ? QStringLiteral("başka bir program kullanıyor ya da izin yok")
                                   : m_port->errorString();
        m_port.reset();
        return ControlStatus::failure(
            QStringLiteral("Modem bağlantı noktası %1 açılamıyor: %2").arg(m_address.path, reason));
    }
    if (!m_port->setBaudRate(m_address.baud) || !m_port->setDataBits(QSerialPort::Data8) ||
        !m_port->setParity(QSerialPort::NoParity) || !m_port->setStopBits(QSerialPort::OneStop) ||
        !m_port->setFlowControl(QSerialPort::NoFlowControl)) {
        const QString reason = m_port->errorString();
        close();
        return ControlStatus::failure(
            QStringLiteral("Modem bağlantı noktası %1, %2 baud 8N1 olarak ayarlanamıyor: %3")
                .arg(m_address.path, QString::number(m_address.baud), reason));
    }
    m_failure.clear();
    return ControlStatus::success();
}

void ModemPort::close() {
    m_port.reset();
    m_pending.clear();
    m_skippingOverlong = false;
}

bool ModemPort::send(const QByteArray& command) {
    if (!m_port)
        return false;
    if (hungUp()) {
        m_failure = QStringLiteral("%1 üzerindeki modem artık yok").arg(m_address.path);
        return false;
    }
    if (m_port->write(command + '\r') < 0 || !m_port->waitForBytesWritten(WriteTimeoutMs)) {
        fail(m_port->errorString());
        return false;
    }
    return true;
}

void ModemPort::discardInput() {
    if (!m_port)
        return;
    m_port->readAll();
    m_pending.clear();
    m_skippingOverlong = false;
}

ModemPort::Read ModemPort::readLine(int timeoutMs) {
    Read read;
    if (!m_port) {
        read.outcome = Read::Outcome::Failed;
        return read;
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (!takeLine(read)) {
        if (m_port->bytesAvailable() > 0) {
            m_pending += m_port->readAll();
            continue;
        }
        const bool ready = m_port->waitForReadyRead(int(deadline.remainingTime()));
        if (ready)
            continue;
        // A port whose device went away (a modem unplugged) does not always say so: it may
        // only stop delivering, or fail with a stale reason.
        if (hungUp()) {
            m_failure = QStringLiteral("%1 üzerindeki modem artık yok").arg(m_address.path);
            read.outcome = Read::Outcome::Failed;
            return read;
        }
        if (m_port->error() != QSerialPort::NoError &&
            m_port->error() != QSerialPort::TimeoutError) {
            fail(m_port->errorString());
            read.outcome = Read::Outcome::Failed;
            return read;
        }
        if (deadline.hasExpired()) {
            read.outcome = Read::Outcome::Timeout;
            return read;
        }
    }
    read.outcome = Read::Outcome::Line;
    return read;
}

// Cuts the next line out of what has arrived. A line too long is cut at MaxLineLength, and the
// rest of it, up to its end, is dropped.
bool ModemPort::takeLine(Read& read) {
    while (!m_pending.isEmpty()) {
        qsizetype end = 0;
        while (end < m_pending.size() && !isLineEnd(m_pending[end]))
            ++end;
        const bool complete = end < m_pending.size();
        if (m_skippingOverlong) {
            m_pending.remove(0, complete ? end + 1 : end);
            m_skippingOverlong = !complete;
            continue;
        }
        if (!complete && end <= MaxLineLength)
            return false;
        if (end > MaxLineLength) {
            read.line = m_pending.left(MaxLineLength);
            read.overlong = true;
            m_pending.remove(0, MaxLineLength);
            m_skippingOverlong = true;
            return true;
        }
        read.line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (!read.line.isEmpty())
            return true;
    }
    return false;
}

bool ModemPort::hungUp() {
    if (!QFileInfo::exists(m_address.path))
        return true;
    pollfd descriptor{int(m_port->handle()), POLLIN, 0};
    return ::poll(&descriptor, 1, 0) > 0 && (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void ModemPort::fail(const QString& reason) {
    m_failure = QStringLiteral("%1 üzerindeki modemde hata: %2").arg(m_address.path, reason);
}

QString ModemPort::usbProduct() const {
    return QSerialPortInfo(m_address.path).description();
}

QString ModemPort::usbSerial() const {
    return QSerialPortInfo(m_address.path).serialNumber();
}

} // namespace modem
