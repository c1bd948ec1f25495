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

QStringList atModemPorts(const QString& ttyRoot, const QString& deviceRoot) {
    QStringList names = QDir(ttyRoot).entryList({QStringLiteral("ttyACM*")},
                                                QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    // ttyACM2 before ttyACM10.
    const auto number = [](const QString& name) { return name.mid(6).toInt(); };
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return number(a) < number(b); });
    QStringList ports;
    for (const QString& name : names)
        if (speaksAtCommands(QDir(QDir(ttyRoot).filePath(name + QStringLiteral("/device")))))
            ports << QDir(deviceRoot).filePath(name);
    return ports;
}

std::optional<FoundModem> probeModem(const PortAddress& address) {
    ModemPort port(address);
    if (!port.open().ok)
        return std::nullopt;
    const StartupResult started = startModem(port, [] { return false; });
    if (!started.status.ok)
        return std::nullopt;
    return FoundModem{address.path, started.model, port.usbProduct()};
}

QList<FoundModem> findCallerIdModems(const std::function<bool(const QList<FoundModem>&)>& enough) {
    QList<FoundModem> found;
    for (const QString& port : atModemPorts()) {
        if (const auto modem = probeModem(PortAddress{port}))
            found << *modem;
        if (enough(found))
            break;
    }
    return found;
}

} // namespace modem
