#pragma once

#include <functional>

// A synchronous tone through ALSA's default device, opened at the first tone (or ahead of it by
// beep::prepare()) and kept: returns when the tone has ended. Where there is no sound device it
// returns at once and says nothing.
void Beep(int frequencyHz, int durationMs);

namespace beep {
// Opens the sound device ahead of the first tone, on a thread of its own.
void prepare();

// A seam for tests: while set, Beep() calls it instead of playing.
using Sink = std::function<void(int frequencyHz, int durationMs)>;
void setSink(Sink sink);
} // namespace beep
