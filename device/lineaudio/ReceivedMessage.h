#pragma once

#include "device/lineaudio/ClipStandard.h"

#include <QByteArray>

#include <cstdint>
#include <functional>

namespace lineaudio {

// One message as a receiver took it off the line. For FSK the bytes are the message type, the
// length and the body (without the checksum); for DTMF they are the digits with their terminator.
struct ReceivedMessage {
    ClipStandard standard = ClipStandard::EtsiFsk;
    QByteArray bytes;
    // Checksum and framing hold, and the receiver was sure of every bit.
    bool intact = false;
    // How clearly the receiver told the bits apart, 0 to 1; it decides between receivers that
    // disagree about the same burst.
    float confidence = 0;
    // Positions in the line's sample stream where the message began and ended; for FSK, where
    // its first start bit ended and where its last stop bit ended. A receiver offers a message
    // within MessageArbiter::ReadingLatency of its end.
    int64_t startSample = 0;
    int64_t endSample = 0;
    // Read by spandsp's receiver, a second opinion beside ours.
    bool secondOpinion = false;
};

using MessageSink = std::function<void(const ReceivedMessage&)>;

} // namespace lineaudio
