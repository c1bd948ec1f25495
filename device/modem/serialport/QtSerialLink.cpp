#include "device/modem/serialport/QtSerialLink.h"

namespace modem {

QtSerialLink::QtSerialLink(const PortAddress& address, QString& failure) {
    m_port.setPortName(address.path);
    // QSerialPort takes the port exclusively (TIOCEXCL and a lock file).
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QString reason = m_port.error() == QSerialPort::DeviceNotFoundError
                                   ? QStringLiteral("böyle bir bağlantı noktası yok")
                               : m_port.error() == QSerialPort::PermissionError
                                   ? QStringLiteral("başka bir program kullanıyor ya da izin yok")
                                   : m_port.errorString();
        failure =
            QStringLiteral("Modem bağlantı noktası %1 açılamıyor: %2").arg(address.path, reason);
        return;
    }
    if (!m_port.setBaudRate(address.baud) || !m_port.setDataBits(QSerialPort::Data8) ||
        !m_port.setParity(QSerialPort::NoParity) || !m_port.setStopBits(QSerialPort::OneStop) ||
        !m_port.setFlowControl(QSerialPort::NoFlowControl)) {
        const QString reason = m_port.errorString();
        m_port.close();
        failure = QStringLiteral("Modem bağlantı noktası %1, %2 baud 8N1 olarak ayarlanamıyor: %3")
                      .arg(address.path, QString::number(address.baud), reason);
    }
}

bool QtSerialLink::write(const QByteArray& bytes, int timeoutMs) {
    return m_port.write(bytes) >= 0 && m_port.waitForBytesWritten(timeoutMs);
}

bool QtSerialLink::failed() const {
    return m_port.error() != QSerialPort::NoError && m_port.error() != QSerialPort::TimeoutError;
}

} // namespace modem
