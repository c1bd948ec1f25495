// The receiver's FSK demodulator sits inside its state; lowering its carrier threshold needs it.
#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include "device/lineaudio/SpandspFskReceiver.h"

#include <spandsp.h>

#include <algorithm>

namespace lineaudio {

namespace {

// spandsp's carrier detection stops at -30 dBm0; a weak line at -35 dBFS is about -32 dBm0.
constexpr float CarrierCutoffDbm0 = -45.0f;
// Messages are placed in the stream to within one block.
constexpr int BlockSamples = 80;

} // namespace

SpandspFskReceiver::SpandspFskReceiver(ClipStandard standard, MessageSink sink)
    : m_standard(standard)
    , m_sink(std::move(sink))
    , m_rx(
          adsi_rx_init(nullptr,
                       standard == ClipStandard::BellFsk ? ADSI_STANDARD_CLASS : ADSI_STANDARD_CLIP,
                       &SpandspFskReceiver::putMessage, this),
          &adsi_rx_free) {
    fsk_rx_signal_cutoff(&m_rx->fskrx, CarrierCutoffDbm0);
}

SpandspFskReceiver::~SpandspFskReceiver() = default;

void SpandspFskReceiver::process(const int16_t* samples, int count, int64_t position) {
    for (int done = 0; done < count;) {
        const int block = std::min(BlockSamples, count - done);
        m_blockEnd = position + done + block;
        adsi_rx(m_rx.get(), samples + done, block);
        done += block;
    }
}

void SpandspFskReceiver::putMessage(void* user, const uint8_t* message, int length) {
    auto* self = static_cast<SpandspFskReceiver*>(user);
    ReceivedMessage received;
    received.standard = self->m_standard;
    received.bytes = QByteArray(reinterpret_cast<const char*>(message), length);
    received.intact = true;
    received.endSample = self->m_blockEnd;
    // Ten bits a character, the checksum included.
    const float bitRate = float(self->m_rx->fskrx.baud_rate) / 100.0f;
    received.startSample = self->m_blockEnd - int64_t((length + 1) * 10 * SampleRate / bitRate);
    self->m_sink(received);
}

} // namespace lineaudio
