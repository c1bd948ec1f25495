#pragma once

#include "device/lineaudio/AlsaModule.h"
#include "device/lineaudio/AudioSource.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace lineaudio {

// Live capture from an ALSA PCM, one channel per line, 8 kHz 16-bit (ALSA's plug layer converts
// where the name asks for it, as plughw: does). A sound card knows how many channels it has; for
// a PCM without a card behind it, lines says how many it carries (one where it is 0).
// Overruns are recovered on the spot; a card that goes away fails the read, and opening it again
// succeeds once it is back. ALSA is the alsa module's, which the first opening loads: where it
// cannot be loaded, opening fails and says why.

class AlsaSource : public AudioSource {
public:
    explicit AlsaSource(QString pcmName, int lines = 0);
    ~AlsaSource() override;

    ControlStatus open() override;
    void close() override;
    Read read(int16_t* frames, int maxFrames) override;

    int lines() const override { return m_lines; }
    QString model() const override { return m_model; }
    QString serial() const override { return m_serial; }
    Pace pace() const override { return Pace::OwnClock; }
    // Half the program's poll: a line interface plugged back in is noticed within a poll.
    int retryMilliseconds() const override { return 250; }

private:
    void describeCard(const AlsaModule::Card& card);

    QString m_pcmName;
    int m_requestedLines = 0;
    std::unique_ptr<AlsaModule::Capture> m_capture;
    int m_lines = 1;
    QString m_model;
    QString m_serial;
};

} // namespace lineaudio
