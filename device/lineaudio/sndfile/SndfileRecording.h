#pragma once

#include "device/lineaudio/SndfileModule.h"

#include <QString>

#include <memory>
#include <vector>

struct sf_private_tag;
struct SRC_STATE_tag;

namespace lineaudio {

// A recording read by libsndfile from an open file, resampled to 8 kHz with libsamplerate.
class SndfileRecording : public SndfileModule::Recording {
public:
    explicit SndfileRecording(QString shownName);
    ~SndfileRecording() override;

    ControlStatus open(int descriptor, qint64 size) override;
    void close() override;
    AudioSource::Read read(int16_t* frames, int maxFrames) override;
    int lines() const override { return m_lines; }

private:
    // Grows without zeroing what it adds: a read fills it at once, and zeroing each block of
    // samples first cost about as much as converting them.
    template <typename T>
    struct UninitialisedAllocator : std::allocator<T> {
        template <typename U>
        void construct(U* at) {
            ::new (static_cast<void*>(at)) U;
        }
    };
    using Samples = std::vector<float, UninitialisedAllocator<float>>;

    // Reads and resamples into m_output.
    void fill(int wantedFrames, AudioSource::Read& result);
    ControlStatus refuse(const QString& what);
    bool headerClaimsMoreThanFile() const;
    bool shrankSinceOpened() const;
    void checkInputSamples(size_t from, AudioSource::Read& result);

    // The name as messages show it.
    QString m_shownName;
    // The caller's, open from open() to close().
    int m_descriptor = -1;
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
    Samples m_input;
    Samples m_output;
};

} // namespace lineaudio
