#pragma once

#include <QString>

// The history's text in the message panel, as the user reads it.
namespace history::texts {

inline const QString Unavailable =
    QStringLiteral("Çağrı geçmişi kaydedilemiyor, geçmişsiz devam ediliyor: ");

} // namespace history::texts
