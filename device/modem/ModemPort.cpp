#include "device/modem/ModemPort.h"

#include "platform/Exceptions.h"

#include <QDeadlineTimer>
#include <QFileInfo>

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
    try {
        m_serial = &serialModule();
    } catch (const EControlError& error) {
        return ControlStatus::failure(QStringLiteral("Modem bağlantı noktası %1 açılamıyor: %2")
                                          .arg(m_address.path, error.message()));
    }
    QString failure;
    m_port = m_serial->open(m_address, failure);
    if (!m_port)
        return ControlStatus::failure(failure);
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
    if (!m_port->write(command + '\r', WriteTimeoutMs)) {
        fail(m_port->errorString());
        return false;
    }
    return true;
}

void ModemPort::discardInput() {
    if (!m_port)
        return;
    m_port->readAvailable();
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
        if (const QByteArray arrived = m_port->readAvailable(); !arrived.isEmpty()) {
            m_pending += arrived;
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
        if (m_port->failed()) {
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
    pollfd descriptor{m_port->descriptor(), POLLIN, 0};
    return ::poll(&descriptor, 1, 0) > 0 && (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void ModemPort::fail(const QString& reason) {
    m_failure = QStringLiteral("%1 üzerindeki modemde hata: %2").arg(m_address.path, reason);
}

QString ModemPort::usbProduct() const {
    return m_serial ? m_serial->usbProduct(m_address.path) : QString();
}

QString ModemPort::usbSerial() const {
    return m_serial ? m_serial->usbSerial(m_address.path) : QString();
}

} // namespace modem
