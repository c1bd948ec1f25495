#include "device/lineaudio/LineDecoder.h"

namespace lineaudio {

LineDecoder::LineDecoder(MessageArbiter::CallSink sink)
    : m_arbiter(std::move(sink))
    , m_etsi(ClipStandard::EtsiFsk, [this](const ReceivedMessage& m) { m_arbiter.offer(m); })
    , m_bell(ClipStandard::BellFsk, [this](const ReceivedMessage& m) { m_arbiter.offer(m); })
    , m_dtmf([this](const ReceivedMessage& m) { m_arbiter.offer(m); }) {}

void LineDecoder::process(const int16_t* samples, int count, int64_t position) {
    m_filtered.resize(count);
    for (int i = 0; i < count; ++i)
        m_filtered[i] = m_filter.filter(samples[i]);
    m_etsi.process(m_filtered.data(), count, position);
    m_bell.process(m_filtered.data(), count, position);
    m_dtmf.process(m_filtered.data(), count, position);
    m_arbiter.advanceTo(position + count);
}

void LineDecoder::flush() {
    m_dtmf.flush();
    m_arbiter.flush();
}

} // namespace lineaudio
