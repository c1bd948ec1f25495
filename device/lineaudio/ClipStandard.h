#pragma once

#include <QString>

namespace lineaudio {

// The caller-ID signalling standards the line decoder listens for.
enum class ClipStandard {
    EtsiFsk, // ETSI EN 300 659: V.23 FSK, 1300/2100 Hz at 1200 bit/s (Turkish lines)
    BellFsk, // Telcordia CLASS: Bell 202 FSK, 1200/2200 Hz at 1200 bit/s
    Dtmf,    // ETSI ES 200 778 / Q.23: the number as DTMF digits
};

// The short name callerid-decode prints.
QString standardName(ClipStandard standard);

// The sample rate every receiver works at.
constexpr int SampleRate = 8000;

} // namespace lineaudio
