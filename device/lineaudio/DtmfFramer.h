#pragma once

#include "device/lineaudio/DtmfToneDetector.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace lineaudio {

// The digits of one DTMF caller identification and where they lie in the line's stream.
struct DtmfMessage {
    QByteArray digits;
    int64_t start = 0;
    int64_t end = 0;
};

// Reads one message out of the tones of a burst: from a start code (A, B or D) to a terminator
// (C or #), digits and field codes between, at the steady pace an exchange sends them. A tone
// that a break split in two is one key; a tone that lasts as long as several keys of a steady
// pace, pauses included, is that many presses of its key. Empty where the tones are not one
// consistent message: a key missing from the pace, a stray tone, a tone too short to be a key.
std::optional<DtmfMessage> frameDtmfMessage(std::vector<DtmfTone> tones);

} // namespace lineaudio
