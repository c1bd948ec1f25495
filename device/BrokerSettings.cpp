#include "device/BrokerSettings.h"

#include "device/DeviceSettings.h"

#include <QSettings>

namespace devicesettings {

namespace {

constexpr int PlainPort = 1883;
constexpr int TlsPort = 8883;

} // namespace

std::optional<BrokerSettings> storedBroker() {
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("mqtt"));
    BrokerSettings broker;
    broker.host = settings.value(QStringLiteral("host")).toString();
    if (broker.host.isEmpty())
        return std::nullopt;
    broker.tls = settings.value(QStringLiteral("tls"), false).toBool();
    broker.port = settings.value(QStringLiteral("port"), broker.tls ? TlsPort : PlainPort).toInt();
    broker.username = settings.value(QStringLiteral("username")).toString();
    broker.password = settings.value(QStringLiteral("password")).toString();
    broker.caFile = settings.value(QStringLiteral("cafile")).toString();
    broker.topic = settings.value(QStringLiteral("topic"), broker.topic).toString();
    bool isNumber = false;
    const int queueLimit = settings.value(QStringLiteral("queue")).toInt(&isNumber);
    if (isNumber && queueLimit > 0)
        broker.queueLimit = queueLimit;
    return broker;
}

} // namespace devicesettings
