// The framer's bit handler is reached through the receiver's modem state.
#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include "device/lineaudio/spandsp/AdsiFskReceiver.h"

#include "device/lineaudio/spandsp/AdsiStandard.h"

#include <spandsp.h>

#include <cmath>

namespace lineaudio {

namespace {

// The preset's carrier cutoff (-30 dBm0) misses a weak line at -35 dBFS.
constexpr float CarrierCutoffDbm0 = -45;
constexpr int BitsPerCharacter = 10;
// The modem decides a bit about a sample before the bit ends.
constexpr double DecisionLeadSamples = 1;

} // namespace

AdsiFskReceiver::AdsiFskReceiver(ClipStandard standard, MessageSink sink)
    : m_standard(standard)
    , m_sink(std::move(sink))
    , m_rx(adsi_rx_init(nullptr, adsi::fskStandard(standard), &AdsiFskReceiver::putMessage, this),
           &adsi_rx_free) {
    fsk_rx_state_t* modem = &m_rx->fskrx;
    fsk_rx_signal_cutoff(modem, CarrierCutoffDbm0);
    m_framerBit = modem->put_bit;
    m_framerState = modem->put_bit_user_data;
    fsk_rx_set_put_bit(modem, &AdsiFskReceiver::putBit, this);
}

AdsiFskReceiver::~AdsiFskReceiver() = default;

void AdsiFskReceiver::process(const int16_t* samples, int count, int64_t position) {
    for (int i = 0; i < count; ++i) {
        m_block[size_t(m_inBlock++)] = samples[i];
        if (m_inBlock == BlockSamples) {
            m_inBlock = 0;
            m_blockEnd = position + i + 1;
            adsi_rx(m_rx.get(), m_block.data(), BlockSamples);
        }
    }
}

void AdsiFskReceiver::putBit(void* user, int bit) {
    auto* self = static_cast<AdsiFskReceiver*>(user);
    if (bit >= 0)
        self->m_bitBlocks[self->m_bits++ % self->m_bitBlocks.size()] = self->m_blockEnd;
    self->m_framerBit(self->m_framerState, bit);
}

void AdsiFskReceiver::putMessage(void* user, const uint8_t* message, int length) {
    auto* self = static_cast<AdsiFskReceiver*>(user);
    // The message's characters, its checksum among them, are the latest bits.
    const uint64_t bits = uint64_t(length + 1) * BitsPerCharacter;
    if (bits > self->m_bits || bits > self->m_bitBlocks.size())
        return;
    // Bit k was decided at first + k * length, somewhere in the block that ended at the time
    // noted for it: on average halfway through it.
    double sumK = 0, sumT = 0, sumKK = 0, sumKT = 0;
    const uint64_t first = self->m_bits - bits;
    for (uint64_t k = 0; k < bits; ++k) {
        const double t = double(self->m_bitBlocks[(first + k) % self->m_bitBlocks.size()] -
                                self->m_bitBlocks[first % self->m_bitBlocks.size()]);
        sumK += double(k);
        sumT += t;
        sumKK += double(k) * double(k);
        sumKT += double(k) * t;
    }
    const double n = double(bits);
    const double bitLength = (n * sumKT - sumK * sumT) / (n * sumKK - sumK * sumK);
    const double firstDecided = double(self->m_bitBlocks[first % self->m_bitBlocks.size()]) +
                                (sumT - bitLength * sumK) / n - (BlockSamples + 1) / 2.0;
    ReceivedMessage received;
    received.standard = self->m_standard;
    received.bytes = QByteArray(reinterpret_cast<const char*>(message), length);
    received.intact = true;
    received.confidence = 1.0f;
    received.secondOpinion = true;
    received.startSample = std::llround(firstDecided + DecisionLeadSamples);
    received.endSample = std::llround(firstDecided + (n - 1) * bitLength + DecisionLeadSamples);
    self->m_sink(received);
}

} // namespace lineaudio
