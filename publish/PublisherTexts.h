#pragma once

#include <QString>

// The publisher's text in the message panel, as the user reads it.
namespace publish::texts {

inline const QString Unavailable = QStringLiteral("Çağrılar MQTT ile yayınlanamıyor: ");

} // namespace publish::texts
