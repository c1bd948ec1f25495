/*
 * Declares a capture source that owns one opened ALSA PCM and reads 16-bit frames from it,
 * together with static functions that open such a source and list the capture devices.
 */
#pragma once

#include "device/lineaudio/AlsaModule.h"

#include <memory>

struct _snd_pcm;

namespace lineaudio {

// One capture PCM through ALSA.
class AlsaCapture : public AlsaModule::Capture {
public:
    AlsaCapture(QString pcmName, _snd_pcm* pcm);
    ~AlsaCapture() override;

    AudioSource::Read read(int16_t* frames, int maxFrames) override;

    // AlsaModule::openCapture().
    static AlsaModule::Opened open(const QString& pcmName, int requestedLines);
    static QList<AlsaModule::CaptureDevice> captureDevices();

private:
    QString m_pcmName;
    // The closing function travels with the pointer, so _snd_pcm can stay an incomplete type here.
    std::unique_ptr<_snd_pcm, int (*)(_snd_pcm*)> m_pcm;
};

} // namespace lineaudio
