#pragma once

#include "device/lineaudio/LineHistory.h"
#include "device/lineaudio/ReceivedMessage.h"

#include <optional>

namespace lineaudio {

// Where an FSK message's two tones lay on the line, in Hz.
struct FskTones {
    float markHz;
    float spaceHz;
};

// How far past a message's end the measurement reads the line, in samples.
constexpr int64_t ToneMeasurementReach = 8;

// Measures the tones of a message whose checksum held, over the whole message. Its bits are laid
// onto the line where the receiver placed them, moved by a few samples to where they fit the line
// best; then each tone's frequency follows from how far its phase turns from one bit to the next
// across every pair of equal bits. Hundreds of bits tell the tones apart far better than the marks
// before a message can. Empty where the line does not hold the message, or it has too few pairs of
// equal bits to tell.
std::optional<FskTones> measureFskTones(const LineHistory& line, const ReceivedMessage& message);

// The standard whose tones lie nearer: V.23 puts them 800 Hz apart, Bell 202 1000 Hz. The distance
// between the tones holds whatever the line's frequency offset.
ClipStandard standardOfTones(const FskTones& tones);

} // namespace lineaudio
