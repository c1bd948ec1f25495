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
    // Calls that wait for the broker at most; beyond it the oldest are given up.
    int queueLimit = 10000;
};

namespace devicesettings {

// The [mqtt] group of the settings file; nothing where it names no host. A port left out is
// MQTT's own, 1883, or 8883 with TLS; a queue limit left out, or below one, is the default.
std::optional<BrokerSettings> storedBroker();

} // namespace devicesettings
