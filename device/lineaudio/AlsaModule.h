#pragma once

#include "device/lineaudio/AudioSource.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace lineaudio {

// What live capture reaches of ALSA, in the module libcallerid-alsa.so
// (device/lineaudio/alsa/): loaded when a sound card is first opened or listed, so that the
// program maps libasound only where one is used (the tone has its own module).
class AlsaModule {
public:
    // A capture PCM, open and running, 8 kHz 16-bit, one channel per line.
    class Capture {
    public:
        virtual ~Capture() = default;
        // AlsaSource::read(): waits a little for audio, recovers an overrun.
        virtual AudioSource::Read read(int16_t* frames, int maxFrames) = 0;
    };

    // The sound card behind a PCM; index -1 for a PCM without one.
    struct Card {
        int index = -1;
        QString name;
        QString longName;
    };

    struct Opened {
        // Null where the PCM could not be opened or set up, failure telling why, in Turkish.
        std::unique_ptr<Capture> capture;
        QString failure;
        int lines = 1;
        Card card;
    };
    // Opens pcmName with requestedLines channels, or where that is 0 as many as its card has
    // (1 to MaxLines), 1 without a card.
    virtual Opened openCapture(const QString& pcmName, int requestedLines) const = 0;

    // A capture device of a sound card, as hw:CARD,DEVICE.
    struct CaptureDevice {
        QByteArray hardware;
        QString cardName;
        QString deviceName;
        unsigned channels = 0; // 0 where it cannot be opened to ask (in use)
    };
    virtual QList<CaptureDevice> captureDevices() const = 0;

protected:
    ~AlsaModule() = default;
};

// The module, loaded on first use. Throws EControlError, in Turkish, where it cannot be loaded.
const AlsaModule& alsaModule();

} // namespace lineaudio
