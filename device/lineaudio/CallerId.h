#pragma once

#include "device/lineaudio/ClipStandard.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace lineaudio {

// Why a message carries no number (or no name).
enum class Absence {
    None,
    Private,     // the caller withheld it
    Unavailable, // the network could not deliver it
};

// The date and time a message carries; it has no year.
struct ClipDateTime {
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    bool operator==(const ClipDateTime&) const = default;
};

// What one caller identification says.
struct CallerId {
    ClipStandard standard = ClipStandard::EtsiFsk;
    QString number;
    Absence numberAbsence = Absence::None;
    QString name;
    Absence nameAbsence = Absence::None;
    std::optional<ClipDateTime> dateTime;
    QString calledNumber;
    QString redirectingNumber;
    // The checksum held and every field is well formed.
    bool intact = false;
    int64_t startSample = 0;
};

} // namespace lineaudio
