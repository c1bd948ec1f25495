#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace modem {

// Where a modem is: its port and its speed ("PORT" or "PORT@BAUD").
struct PortAddress {
    QString path;
    qint32 baud = 115200;
};

// What a modem port reaches of Qt Serial Port, in the module libcallerid-modem.so
// (device/modem/serialport/): loaded when the first port is opened, so that the program maps Qt
// Serial Port and libudev only where a modem is chosen or looked for.
class SerialModule {
public:
    // One serial port, open, 8N1 at the address's speed, taken exclusively.
    class Link {
    public:
        virtual ~Link() = default;
        // What has arrived, without waiting.
        virtual QByteArray readAvailable() = 0;
        virtual bool waitForReadyRead(int timeoutMs) = 0;
        virtual bool write(const QByteArray& bytes, int timeoutMs) = 0;
        // The port has failed (a wait that timed out is no failure).
        virtual bool failed() const = 0;
        virtual QString errorString() const = 0;
        virtual int descriptor() const = 0;
    };

    // The open port, or null with why it could not be opened or set up, in Turkish.
    virtual std::unique_ptr<Link> open(const PortAddress& address, QString& failure) const = 0;
    // What the USB device behind the port says of itself; empty for other ports.
    virtual QString usbProduct(const QString& path) const = 0;
    virtual QString usbSerial(const QString& path) const = 0;

protected:
    ~SerialModule() = default;
};

// The module, loaded on first use. Throws EControlError, in Turkish, where it cannot be loaded.
const SerialModule& serialModule();

} // namespace modem
