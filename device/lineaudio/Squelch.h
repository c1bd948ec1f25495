#pragma once

#include <cstdint>

namespace lineaudio::squelch {

// The squelch judges the line in blocks of this many samples: 20 ms, a whole number of periods
// of every FSK receiver's mixers, so that a receiver that skips whole blocks stays in step with
// the stream.
constexpr int BlockSamples = 160;

// Whether a block of the line is too quiet for any receiver to hear something in it: its power,
// any DC offset aside, lies below -60 dBm0. The weakest signals the receivers take lie well above
// that: a DTMF key of two tones at -52 dBm0 each, an FSK burst at -45 dBm0.
// count: at least 1.
bool isQuiet(const int16_t* samples, int count);

} // namespace lineaudio::squelch
