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

// A burst's dips last no longer than this many bits without clear FSK: after that the burst is
// over, and the next starts afresh.
constexpr double BurstOverUnclearBits = 16;

// A character on the line: a start bit, eight data bits and a stop bit.
constexpr int CharacterBits = 10;

} // namespace lineaudio
