#include "device/modem/ModemSchemes.h"

#include "device/modem/FoundModemControl.h"
#include "device/modem/ModemControl.h"
#include "platform/Exceptions.h"

namespace modem {

namespace {

PortAddress readAddress(const QString& text) {
    const qsizetype at = text.lastIndexOf(u'@');
    PortAddress address{at < 0 ? text : text.left(at)};
    if (at >= 0) {
        bool ok = false;
        address.baud = text.mid(at + 1).toInt(&ok);
        if (!ok || address.baud <= 0)
            throw EControlError(QStringLiteral("Modem hızı bir baud sayısı olmalı: %1").arg(text));
    }
    if (address.path.isEmpty())
        throw EControlError(
            QStringLiteral("Modem cihazı bir bağlantı noktası ister: modem:PORT[,PORT…]"));
    return address;
}

} // namespace

std::unique_ptr<CallerIdControl> makeModemControl(const DeviceArgument& setting) {
    const QString& argument = setting.text;
    QList<PortAddress> ports;
    for (const QString& port : argument.split(u','))
        ports << readAddress(port.trimmed());
    if (ports.size() > ModemControl::MaxLines)
        throw EControlError(
            QStringLiteral("Modem cihazı 1 ile %1 hat alır, her hatta bir modem: modem:%2")
                .arg(QString::number(ModemControl::MaxLines), argument));
    return std::make_unique<ModemControl>(ports);
}

std::unique_ptr<CallerIdControl> makeFoundModemControl() {
    return std::make_unique<FoundModemControl>();
}

} // namespace modem
