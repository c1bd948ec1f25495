#include "device/modem/ModemSearch.h"

#include "device/modem/ModemStartup.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace modem {

namespace {

QByteArray attribute(const QDir& device, const QString& name) {
    QFile file(device.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

bool speaksAtCommands(const QDir& interface) {
    return attribute(interface, QStringLiteral("bInterfaceClass")) == "02" &&
           attribute(interface, QStringLiteral("bInterfaceSubClass")) == "02" &&
           attribute(interface, QStringLiteral("bInterfaceProtocol")) == "01";
}

} // namespace

QStringList atModemPorts(const PortRoots& roots) {
    QStringList names = QDir(roots.tty).entryList({QStringLiteral("ttyACM*")},
                                                  QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    // ttyACM2 before ttyACM10.
    const auto number = [](const QString& name) { return name.mid(6).toInt(); };
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return number(a) < number(b); });
    QStringList ports;
    for (const QString& name : names)
        if (speaksAtCommands(QDir(QDir(roots.tty).filePath(name + QStringLiteral("/device")))))
            ports << QDir(roots.devices).filePath(name);
    return ports;
}

std::optional<FoundModem> probeModem(const PortAddress& address,
                                     const std::function<bool()>& stopping) {
    ModemPort port(address);
    if (!port.open().ok)
        return std::nullopt;
    const StartupResult started = startModem(port, stopping);
    if (!started.status.ok || stopping())
        return std::nullopt;
    return FoundModem{address.path, started.model, port.usbProduct()};
}

QList<FoundModem> findCallerIdModems() {
    QList<FoundModem> found;
    for (const QString& port : atModemPorts())
        if (const auto modem = probeModem(PortAddress{port}))
            found << *modem;
    return found;
}

std::optional<FoundModem> firstCallerIdModem(const PortRoots& roots,
                                             const std::function<bool()>& stopping) {
    for (const QString& port : atModemPorts(roots)) {
        if (stopping())
            break;
        if (auto modem = probeModem(PortAddress{port}, stopping))
            return modem;
    }
    return std::nullopt;
}

} // namespace modem
