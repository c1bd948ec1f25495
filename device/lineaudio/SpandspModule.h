#pragma once

#include "device/lineaudio/ClipTransmitter.h"
#include "device/lineaudio/ReceivedMessage.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

namespace lineaudio {

// What the line-audio control reaches of spandsp, in the module libcallerid-spandsp.so
// (device/lineaudio/spandsp/): its FSK caller-ID receivers, its transmitters and its walk over a
// message's fields. Loaded the first time one of them is needed: a burst to make, a message to
// read, a second opinion to ask.
class SpandspModule {
public:
    // spandsp's receiver of one FSK standard (SpandspFskReceiver.h).
    class Receiver {
    public:
        virtual ~Receiver() = default;
        virtual void process(const int16_t* samples, int count, int64_t position) = 0;
    };

    virtual std::unique_ptr<Receiver> fskReceiver(ClipStandard standard,
                                                  MessageSink sink) const = 0;
    // A burst at the transmitter's own level (ClipTransmitter.h scales it).
    virtual std::vector<int16_t> fskBurst(ClipStandard standard, const QByteArray& message,
                                          const transmit::FskOptions& options) const = 0;
    virtual std::vector<int16_t> dtmfBurst(const QByteArray& digits) const = 0;
    // adsi_next_field() for the ETSI and Bell FSK messages: -1 after the last field, -2 where
    // the fields run past the message.
    virtual int nextField(const uint8_t* message, int length, int position, uint8_t* type,
                          const uint8_t** body, int* bodyLength) const = 0;

protected:
    ~SpandspModule() = default;
};

// The module, loaded on first use. Throws EControlError, in Turkish, where it cannot be loaded.
const SpandspModule& spandspModule();

} // namespace lineaudio
