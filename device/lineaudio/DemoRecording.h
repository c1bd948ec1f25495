#pragma once

#include "device/lineaudio/RecordingComposer.h"

#include <QDateTime>

namespace lineaudio {

// The four-line recording the demo device plays: idle line noise, ring bursts, ETSI FSK caller
// identifications on several lines at different times, Bell 202 ones in both formats, a DTMF one,
// a withheld and an unavailable number, a weak line, a Turkish name. Like a real exchange, each
// caller identification carries the date and time at which it plays, counted from start.
RecordingComposer composeDemoRecording(const QDateTime& start);

constexpr int DemoRecordingLines = 4;
// How long the recording runs, in seconds.
constexpr double DemoRecordingSeconds = 75;

} // namespace lineaudio
