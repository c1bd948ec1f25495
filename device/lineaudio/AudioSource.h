#pragma once

#include "device/CallerIdControl.h"

#include <QString>

#include <cstdint>

namespace lineaudio {

// Where the line audio comes from: a recording or a capture device, one channel per line,
// delivered as 8 kHz 16-bit frames. Only the control's worker thread uses a source once
// monitoring runs.
class AudioSource {
public:
    // How the control holds the source to real time.
    enum class Pace {
        RealTime,         // a recording, read no sooner than its audio would arrive
        OwnClock,         // a capture device, held back only where it runs ahead of real time
        AsFastAsPossible, // a recording decoded as fast as it reads (the tests, a tool)
    };

    struct Read {
        int frames = 0;
        bool ended = false; // a recording has no more audio
        QString failure;    // the source is gone; it needs opening again, unless it ended
                            // too (a recording cut while it played), when it is gone for good
        QString warning;    // something is wrong, but the audio goes on
    };

    virtual ~AudioSource() = default;

    // A failing status carries the description the control reports.
    virtual ControlStatus open() = 0;
    virtual void close() = 0;
    // Up to maxFrames frames; a capture device waits a little for them.
    virtual Read read(int16_t* frames, int maxFrames) = 0;

    virtual int lines() const = 0;
    // The sound card's or the recording's name.
    virtual QString model() const = 0;
    virtual QString serial() const = 0;
    virtual Pace pace() const = 0;
    // How long to wait before opening again after a failure.
    virtual int retryMilliseconds() const = 0;
};

} // namespace lineaudio
