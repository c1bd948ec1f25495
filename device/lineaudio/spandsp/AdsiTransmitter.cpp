// The sender's bit rate and its checksum live in the transmitter's state.
#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include "device/lineaudio/spandsp/AdsiTransmitter.h"

#include "device/lineaudio/spandsp/AdsiStandard.h"

#include <spandsp.h>

#include <cmath>
#include <memory>

namespace lineaudio::adsi {

namespace {

constexpr int ClosingMarkBits = 5;
constexpr int StopBits = 1;

using Transmitter = std::unique_ptr<adsi_tx_state_t, int (*)(adsi_tx_state_t*)>;

Transmitter transmitter(int standard) {
    return {adsi_tx_init(nullptr, standard), &adsi_tx_free};
}

// Runs the transmitter until it has no more samples to give. Each pass takes up to 160, and only
// the number produced is kept, so a last pass of 80 adds 80 and no stale tail.
std::vector<int16_t> drain(adsi_tx_state_t* tx) {
    std::vector<int16_t> out;
    int16_t block[160];
    int produced;
    while ((produced = adsi_tx(tx, block, 160)) > 0)
        out.insert(out.end(), block, block + produced);
    return out;
}

} // namespace

std::vector<int16_t> fskBurst(ClipStandard standard, const QByteArray& message,
                              const transmit::FskOptions& options) {
    Transmitter tx = transmitter(fskStandard(standard));
    adsi_tx_set_preamble(tx.get(), options.seizureBits, options.markBits, ClosingMarkBits,
                         StopBits);
    // The checksum flip below has to follow this call: the last byte of msg is the checksum only
    // once the message has been put in.
    adsi_tx_put_message(tx.get(), reinterpret_cast<const uint8_t*>(message.constData()),
                        int(message.size()));
    // The error is a fraction of the nominal rate: 0.01 turns a stored 120000 into 121200. It must
    // be applied before drain(), which generates the samples.
    tx->fsktx.baud_rate = int(std::lround(tx->fsktx.baud_rate * (1 + options.bitRateError)));
    if (options.breakChecksum)
        tx->msg[tx->msg_len - 1] ^= 0x01;
    return drain(tx.get());
}

// The digits go out as tones, so neither the FSK preamble nor the bit-rate and checksum changes
// apply.
std::vector<int16_t> dtmfBurst(const QByteArray& digits) {
    Transmitter tx = transmitter(ADSI_STANDARD_CLIP_DTMF);
    adsi_tx_put_message(tx.get(), reinterpret_cast<const uint8_t*>(digits.constData()),
                        int(digits.size()));
    return drain(tx.get());
}

} // namespace lineaudio::adsi
