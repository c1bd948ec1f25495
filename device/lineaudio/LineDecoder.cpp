#include "device/lineaudio/LineDecoder.h"

#include <algorithm>
#include <cmath>

namespace lineaudio {

LineDecoder::LineDecoder(MessageArbiter::CallSink sink)
    : m_arbiter(std::move(sink))
    , m_etsi(ClipStandard::EtsiFsk, [this](const ReceivedMessage& m) { m_arbiter.offer(m); })
    , m_bell(ClipStandard::BellFsk, [this](const ReceivedMessage& m) { m_arbiter.offer(m); })
    , m_dtmf([this](const ReceivedMessage& m) { m_arbiter.offer(m); }) {}

void LineDecoder::process(const int16_t* samples, int count, int64_t position) {
    m_filtered.resize(count);
    m_filtered16.resize(count);
    for (int i = 0; i < count; ++i) {
        const float y = m_filter.filter(samples[i]);
        m_filtered[i] = y;
        m_filtered16[i] = int16_t(std::lrint(std::clamp(y, -32768.0f, 32767.0f)));
    }
    m_etsi.process(m_filtered.data(), count, position);
    m_bell.process(m_filtered.data(), count, position);
    m_dtmf.process(m_filtered16.data(), count, position);
    m_arbiter.advanceTo(position + count);
}

} // namespace lineaudio
