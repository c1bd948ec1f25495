#pragma once

#include "device/modem/ModemPort.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace modem {

// The ports of the USB modems that say they speak AT commands: CDC-ACM interfaces (class 02,
// subclass 02) whose protocol is V.250 (01), as sysfs lists them under ttyRoot. Nothing else is
// looked at, so that no other serial device is ever sent a command.
QStringList atModemPorts(const QString& ttyRoot = QStringLiteral("/sys/class/tty"),
                         const QString& deviceRoot = QStringLiteral("/dev"));

// A modem that switched caller-ID reporting on.
struct FoundModem {
    QString port;
    QString model;
    QString usbProduct;
};

// Starts the modem on the port and lets it go again; its name where it switched caller ID on.
std::optional<FoundModem> probeModem(const PortAddress& address);

// The modems among atModemPorts() that switch caller-ID reporting on, in port order; `enough`
// stops the search once it returns true for what was found so far.
QList<FoundModem> findCallerIdModems(const std::function<bool(const QList<FoundModem>&)>& enough =
                                         [](const QList<FoundModem>&) { return false; });

} // namespace modem
