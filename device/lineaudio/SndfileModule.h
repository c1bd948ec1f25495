#pragma once

#include "device/lineaudio/AudioSource.h"

#include <QString>

#include <memory>

namespace lineaudio {

// What a recording source reaches of libsndfile and libsamplerate, in the module
// libcallerid-sndfile.so (device/lineaudio/sndfile/): loaded when the first recording is opened.
class SndfileModule {
public:
    // A recording read through libsndfile and resampled to 8 kHz with libsamplerate, one
    // channel per line.
    class Recording {
    public:
        virtual ~Recording() = default;
        // Reads the open regular file descriptor (kept by the caller, open until close()),
        // whose size at opening was size. A failure names the recording by shownName.
        virtual ControlStatus open(int descriptor, qint64 size) = 0;
        virtual void close() = 0;
        virtual AudioSource::Read read(int16_t* frames, int maxFrames) = 0;
        virtual int lines() const = 0;
    };

    virtual std::unique_ptr<Recording> recording(const QString& shownName) const = 0;

protected:
    ~SndfileModule() = default;
};

// The module, loaded on first use. Throws EControlError, in Turkish, where it cannot be loaded.
const SndfileModule& sndfileModule();

} // namespace lineaudio
