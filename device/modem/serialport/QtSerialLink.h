#pragma once

#include "device/modem/SerialModule.h"

#include <QSerialPort>

namespace modem {

// A modem's port through QSerialPort.
class QtSerialLink : public SerialModule::Link {
public:
    // Opens and sets up the port at address; isOpen() tells whether it worked, failure why not.
    QtSerialLink(const PortAddress& address, QString& failure);

    bool isOpen() const { return m_port.isOpen(); }

    QByteArray readAvailable() override { return m_port.readAll(); }
    bool waitForReadyRead(int timeoutMs) override { return m_port.waitForReadyRead(timeoutMs); }
    bool write(const QByteArray& bytes, int timeoutMs) override;
    bool failed() const override;
    QString errorString() const override { return m_port.errorString(); }
    int descriptor() const override { return int(m_port.handle()); }

private:
    QSerialPort m_port;
};

} // namespace modem
