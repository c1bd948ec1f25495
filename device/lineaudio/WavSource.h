#pragma once

#include "device/lineaudio/AudioSource.h"

#include <QString>

#include <memory>
#include <vector>

struct sf_private_tag;
struct SRC_STATE_tag;

namespace lineaudio {

// A recording in any format libsndfile reads (PCM, A-law, u-law, IMA ADPCM, ...), at any sample
// rate, resampled to 8 kHz with libsamplerate; one channel per line, one to four lines.
class WavSource : public AudioSource {
public:
    enum class Pace { RealTime, AsFastAsPossible };

    WavSource(QString path, Pace pace);
    ~WavSource() override;

    ControlStatus open() override;
    void close() override;
    Read read(int16_t* frames, int maxFrames) override;

    int lines() const override { return m_lines; }
    QString model() const override;
    QString serial() const override;
    bool needsPacing() const override { return m_pace == Pace::RealTime; }
    int retryMilliseconds() const override { return m_retryMilliseconds; }
    void setRetryMilliseconds(int milliseconds) { m_retryMilliseconds = milliseconds; }

private:
    // Reads and resamples into m_output; false at the end of the file.
    bool fill(int wantedFrames, Read& result);
    bool headerClaimsMoreThanFile() const;

    QString m_path;
    Pace m_pace;
    int m_retryMilliseconds = 2000;
    std::unique_ptr<sf_private_tag, int (*)(sf_private_tag*)> m_file;
    std::unique_ptr<SRC_STATE_tag, SRC_STATE_tag* (*)(SRC_STATE_tag*)> m_resampler;
    int m_lines = 0;
    double m_ratio = 1;
    bool m_inputEnded = false;
    bool m_truncationReported = false;
    std::vector<float> m_input;
    std::vector<float> m_output;
};

} // namespace lineaudio
