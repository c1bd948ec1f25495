#pragma once

#include "device/lineaudio/CallerId.h"
#include "device/lineaudio/ReceivedMessage.h"

#include <optional>

namespace lineaudio {

// Reads a caller identification out of a received message: FSK call set-up messages in the
// multiple-data format (ETSI and Bell) or the Bell single-data format, and DTMF digit strings
// that start with A, B or D. Empty where the message is no caller identification at all. A
// message that is one but fails its checksum or holds a malformed field comes back not intact,
// with what could be read. spandsp walks a multiple-data message's fields: the first one loads
// the spandsp module, and throws EControlError where it cannot be loaded.
std::optional<CallerId> parseCallerId(const ReceivedMessage& message);

} // namespace lineaudio
