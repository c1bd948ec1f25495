#pragma once

#include <QString>

// The mqtt:// device's text in the message panel, as the user reads it.
namespace mqtt::texts {

inline const QString Unreachable = QStringLiteral("MQTT aracısına bağlanılamıyor: ");

} // namespace mqtt::texts
