#pragma once

#include <QString>

#include <optional>

// The MQTT broker the settings file's [mqtt] group names: where the publisher sends the device's
// calls and where an mqtt:// device is read from.
struct BrokerSettings {
    QString host;
    int port = 1883;
    QString username;
    // Held for the connection only: never logged, never shown.
    QString password;
    bool tls = false;
    // A file of trusted certificates for TLS; the system's own where empty.
    QString caFile;
    QString topic = QStringLiteral("callerid");
};

namespace devicesettings {

// The [mqtt] group of the settings file; nothing where it names no host. A port left out is
// MQTT's own, 1883, or 8883 with TLS.
std::optional<BrokerSettings> storedBroker();

} // namespace devicesettings
