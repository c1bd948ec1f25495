#pragma once

#include <QString>

// The publisher's text in the message panel, as the user reads it.
namespace publish::texts {

inline const QString Unavailable = QStringLiteral("Çağrılar MQTT ile yayınlanamıyor: ");
// %1 calls given up, %2 the most that wait.
inline const QString QueueFull =
    QStringLiteral("MQTT kuyruğu dolu: bekleyen en eski %1 çağrı gönderilmeyecek (sınır %2).");
} // namespace publish::texts
