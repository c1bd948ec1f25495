#pragma once

#include "device/lineaudio/ClipStandard.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace lineaudio {

// Caller-ID line signals made with spandsp's transmitters: what the demonstration recording and
// the decoder's tests are built from. The FSK and DTMF bursts load the spandsp module
// (SpandspModule.h) and throw EControlError where it cannot be loaded.
namespace transmit {

// The fields of a call set-up message. The message bytes are put together here rather than with
// spandsp's field builder, which inserts a stray byte into any field 16 bytes long.
struct ClipFields {
    QByteArray dateTime; // MMDDHHMM
    QByteArray number;
    char numberAbsence = 0; // 'P' withheld, 'O' unavailable
    QByteArray name;
    char nameAbsence = 0;
    QByteArray calledNumber;
};

// Type 0x80, length, parameters; no checksum (the transmitter adds it).
QByteArray multipleDataMessage(const ClipFields& fields);
// Bell single data message: type 0x04, length, MMDDHHMM, then the number or 'P' / 'O'.
QByteArray singleDataMessage(const QByteArray& dateTime, const QByteArray& numberOrAbsence);

struct FskOptions {
    double levelDbfs = -15;
    // How far the sender's bit rate runs off, as a fraction (0.03: three per cent fast).
    double bitRateError = 0;
    bool breakChecksum = false;
    int seizureBits = 300;
    int markBits = 180;
};

// One FSK burst: channel seizure, marks, the message with its checksum, a few closing marks.
std::vector<int16_t> fskBurst(ClipStandard standard, const QByteArray& message,
                              const FskOptions& options = {});
// DTMF digits as the exchange sends them, e.g. "A05321234567C".
std::vector<int16_t> dtmfBurst(const QByteArray& digits, double levelDbfs = -15);
// Ringing as a line coupler passes it: 25 Hz, clipped into harmonics.
std::vector<int16_t> ringBurst(double seconds, double levelDbfs = -10);

// RMS in dBFS against a full-scale sine.
double rmsDbfs(const std::vector<int16_t>& samples);
void scaleToDbfs(std::vector<int16_t>& samples, double levelDbfs);

} // namespace transmit

} // namespace lineaudio
