#pragma once

#include "device/CallerIdControl.h"
#include "device/DeviceArgument.h"

#include <QString>

#include <memory>

// The line-audio controls as the registry's schemes create them.
namespace lineaudio {

// Each throws EControlError for a setting it cannot take, saying what it needs.

// wav:FILE: the recording replayed once at its real pace, opened by the bytes of its name.
std::unique_ptr<CallerIdControl> makeWavControl(const DeviceArgument& path);

// alsa:PCM (alsa:plughw:1, say): live capture, one channel per line; alsa:PCM#LINES, LINES 1 to
// 4, for a PCM without a sound card behind it.
std::unique_ptr<CallerIdControl> makeAlsaControl(const DeviceArgument& setting);

// demo: the four-line demonstration recording, composed as it plays and played in a loop at its
// real pace. It takes no argument.
std::unique_ptr<CallerIdControl> makeDemoRecordingControl(const DeviceArgument& setting = {});

} // namespace lineaudio
