#pragma once

#include "device/CallerIdControl.h"
#include "device/modem/SerialModule.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace modem {

// One modem's serial port, 8N1, opened exclusively (one program at a time talks to a modem), read
// a line at a time. It lives on the thread that uses it and blocks only as long as it is told to.
// The port itself is the serial module's: the first opening loads it, and fails where it cannot.
class ModemPort {
public:
    // A line longer than this is no answer and no report of any modem; it is cut there.
    static constexpr int MaxLineLength = 1024;

    explicit ModemPort(PortAddress address);
    ~ModemPort();

    ControlStatus open();
    void close();
    const PortAddress& address() const { return m_address; }

    // Sends one command line; false where the port has failed.
    bool send(const QByteArray& command);
    // Forgets what the modem said before now.
    void discardInput();

    struct Read {
        enum class Outcome { Line, Timeout, Failed } outcome = Outcome::Timeout;
        // Without its line end; empty lines are never returned.
        QByteArray line;
        // The line was longer than MaxLineLength and only its beginning is here.
        bool overlong = false;
    };
    // The next line, waiting at most timeoutMs for it.
    Read readLine(int timeoutMs);

    // Why the port failed, after a failed read or send.
    QString failure() const { return m_failure; }
    // What the USB device behind the port says of itself; empty for other ports.
    QString usbProduct() const;
    QString usbSerial() const;

private:
    bool takeLine(Read& read);
    bool hungUp();
    void fail(const QString& reason);

    PortAddress m_address;
    const SerialModule* m_serial = nullptr;
    std::unique_ptr<SerialModule::Link> m_port;
    QByteArray m_pending;
    bool m_skippingOverlong = false;
    QString m_failure;
};

} // namespace modem
