// The framer's bit handler is reached through the receiver's modem state.
#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include "device/lineaudio/SpandspFskReceiver.h"

#include <spandsp.h>

namespace lineaudio {

namespace {

// The preset's carrier cutoff (-30 dBm0) misses a weak line at -35 dBFS.
constexpr float CarrierCutoffDbm0 = -45;
constexpr int BitsPerCharacter = 10;
// The modem decides a bit about a sample before the bit ends.
constexpr int64_t DecisionLeadSamples = 1;

} // namespace

SpandspFskReceiver::SpandspFskReceiver(ClipStandard standard, MessageSink sink)
    : m_standard(standard)
    , m_sink(std::move(sink))
    , m_rx(
          adsi_rx_init(nullptr,
                       standard == ClipStandard::BellFsk ? ADSI_STANDARD_CLASS : ADSI_STANDARD_CLIP,
                       &SpandspFskReceiver::putMessage, this),
          &adsi_rx_free) {
    fsk_rx_state_t* modem = &m_rx->fskrx;
    fsk_rx_signal_cutoff(modem, CarrierCutoffDbm0);
    m_framerBit = modem->put_bit;
    m_framerState = modem->put_bit_user_data;
    fsk_rx_set_put_bit(modem, &SpandspFskReceiver::putBit, this);
}

SpandspFskReceiver::~SpandspFskReceiver() = default;

void SpandspFskReceiver::process(const int16_t* samples, int count, int64_t position) {
    // One sample at a time, so that each bit is placed where the modem decided it.
    for (int i = 0; i < count; ++i) {
        m_position = position + i;
        adsi_rx(m_rx.get(), samples + i, 1);
    }
}

void SpandspFskReceiver::putBit(void* user, int bit) {
    auto* self = static_cast<SpandspFskReceiver*>(user);
    if (bit >= 0)
        self->m_bitPositions[self->m_bits++ % self->m_bitPositions.size()] = self->m_position;
    self->m_framerBit(self->m_framerState, bit);
}

void SpandspFskReceiver::putMessage(void* user, const uint8_t* message, int length) {
    auto* self = static_cast<SpandspFskReceiver*>(user);
    // The message's characters, its checksum among them, are the latest bits.
    const uint64_t bits = uint64_t(length + 1) * BitsPerCharacter;
    if (bits > self->m_bits || bits > self->m_bitPositions.size())
        return;
    auto decided = [self](uint64_t bit) {
        return self->m_bitPositions[bit % self->m_bitPositions.size()] + DecisionLeadSamples;
    };
    ReceivedMessage received;
    received.standard = self->m_standard;
    received.bytes = QByteArray(reinterpret_cast<const char*>(message), length);
    received.intact = true;
    received.confidence = 1.0f;
    received.secondOpinion = true;
    received.startSample = decided(self->m_bits - bits);
    received.endSample = decided(self->m_bits - 1);
    self->m_sink(received);
}

} // namespace lineaudio
