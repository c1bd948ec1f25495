#pragma once

#include "device/lineaudio/AudioSource.h"
#include "platform/RegularFile.h"

#include <QString>

#include <memory>
#include <vector>

struct sf_private_tag;
struct SRC_STATE_tag;

namespace lineaudio {

// A recording in any format libsndfile reads (PCM, A-law, u-law, IMA ADPCM, ...), at any sample
// rate, resampled to 8 kHz with libsamplerate; one channel per line, one to four lines. Only a
// regular file is a recording: opening never waits, whatever the name stands for. The file name is
// bytes, as the setting or the command line gave it.
class WavSource : public AudioSource {
public:
    WavSource(QByteArray fileName, Pace pace);
    ~WavSource() override;

    ControlStatus open() override;
    void close() override;
    Read read(int16_t* frames, int maxFrames) override;

    int lines() const override { return m_lines; }
    QString model() const override;
    QString serial() const override;
    Pace pace() const override { return m_pace; }
    int retryMilliseconds() const override { return m_retryMilliseconds; }
    void setRetryMilliseconds(int milliseconds) { m_retryMilliseconds = milliseconds; }

private:
    // Reads and resamples into m_output; false at the end of the file.
    bool fill(int wantedFrames, Read& result);
    ControlStatus refuse(const QString& what);
    bool headerClaimsMoreThanFile() const;
    bool shrankSinceOpened() const;
    void checkInputSamples(size_t from, Read& result);

    QByteArray m_fileName;
    // The name as messages show it.
    QString m_path;
    Pace m_pace;
    int m_retryMilliseconds = 2000;
    regularfile::Descriptor m_descriptor;
    std::unique_ptr<sf_private_tag, int (*)(sf_private_tag*)> m_file;
    std::unique_ptr<SRC_STATE_tag, SRC_STATE_tag* (*)(SRC_STATE_tag*)> m_resampler;
    int m_lines = 0;
    double m_ratio = 1;
    bool m_inputEnded = false;
    bool m_truncationReported = false;
    // The file got shorter while it played: the recording is over once what was read is out.
    bool m_cutWhilePlaying = false;
    // The file's size when it was opened.
    qint64 m_size = 0;
    std::vector<float> m_input;
    std::vector<float> m_output;
};

} // namespace lineaudio
