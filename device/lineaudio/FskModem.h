#pragma once

#include "device/lineaudio/ClipStandard.h"

namespace lineaudio {

// The tones and rate of an FSK caller-ID modem.
struct FskModem {
    int spaceHz;
    int markHz;
    float bitRate;
};
FskModem fskModemFor(ClipStandard standard);

} // namespace lineaudio
