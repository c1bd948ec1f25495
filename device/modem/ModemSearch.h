#pragma once

#include "device/modem/ModemPort.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace modem {

// Where the ports are looked for: sysfs's tty class and the directory of the device files. Tests
// give their own.
struct PortRoots {
    QString tty = QStringLiteral("/sys/class/tty");
    QString devices = QStringLiteral("/dev");
};

// The ports of the USB modems that say they speak AT commands: CDC-ACM interfaces (class 02,
// subclass 02) whose protocol is V.250 (01), as sysfs lists them. Nothing else is looked at, so
// that no other serial device is ever sent a command.
QStringList atModemPorts(const PortRoots& roots = {});

// A modem that switched caller-ID reporting on.
struct FoundModem {
    QString port;
    QString model;
    QString usbProduct;
};

// Starts the modem on the port and lets it go again; its name where it switched caller ID on.
// `stopping` is asked between commands, and gives up at once when true.
std::optional<FoundModem> probeModem(
    const PortAddress& address, const std::function<bool()>& stopping = [] { return false; });

// Every modem among atModemPorts() that switches caller-ID reporting on, in port order.
QList<FoundModem> findCallerIdModems();

// The first of them, or nothing where there is none or `stopping` turned true on the way.
std::optional<FoundModem> firstCallerIdModem(const PortRoots& roots,
                                             const std::function<bool()>& stopping);

} // namespace modem
