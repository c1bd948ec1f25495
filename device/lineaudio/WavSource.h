#pragma once

#include "device/lineaudio/AudioSource.h"
#include "device/lineaudio/SndfileModule.h"
#include "platform/RegularFile.h"

#include <QString>

#include <memory>

namespace lineaudio {

// A recording in any format libsndfile reads (PCM, A-law, u-law, IMA ADPCM, ...), at any sample
// rate, resampled to 8 kHz with libsamplerate; one channel per line, one to four lines. Only a
// regular file is a recording: opening never waits, whatever the name stands for. The file name is
// bytes, as the setting or the command line gave it. The first opening loads the sndfile module;
// where it cannot be loaded, opening fails and says why.
class WavSource : public AudioSource {
public:
    WavSource(QByteArray fileName, Pace pace);
    ~WavSource() override;

    ControlStatus open() override;
    void close() override;
    Read read(int16_t* frames, int maxFrames) override;

    int lines() const override;
    QString model() const override;
    QString serial() const override;
    Pace pace() const override { return m_pace; }
    int retryMilliseconds() const override { return m_retryMilliseconds; }
    void setRetryMilliseconds(int milliseconds) { m_retryMilliseconds = milliseconds; }

private:
    QByteArray m_fileName;
    // The name as messages show it.
    QString m_path;
    Pace m_pace;
    int m_retryMilliseconds = 2000;
    regularfile::Descriptor m_descriptor;
    std::unique_ptr<SndfileModule::Recording> m_recording;
};

} // namespace lineaudio
