#pragma once

#include "device/lineaudio/ClipTransmitter.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace lineaudio::adsi {

// spandsp's caller-ID transmitters, at their own level.
std::vector<int16_t> fskBurst(ClipStandard standard, const QByteArray& message,
                              const transmit::FskOptions& options);
std::vector<int16_t> dtmfBurst(const QByteArray& digits);

} // namespace lineaudio::adsi
