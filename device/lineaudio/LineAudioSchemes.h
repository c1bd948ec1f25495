#pragma once

#include "device/CallerIdControl.h"

#include <QString>

#include <memory>

// The line-audio controls as the registry's schemes create them.
namespace lineaudio {

// wav:FILE: the recording replayed once at its real pace.
std::unique_ptr<CallerIdControl> makeWavControl(const QString& path);

// alsa:PCM (alsa:plughw:1, say): live capture, one channel per line; alsa:PCM#LINES for a PCM
// without a sound card behind it.
std::unique_ptr<CallerIdControl> makeAlsaControl(const QString& pcm);

// The four-line demonstration recording, composed as it plays and played in a loop at its real
// pace.
std::unique_ptr<CallerIdControl> makeDemoRecordingControl(const QString& argument = {});

} // namespace lineaudio
