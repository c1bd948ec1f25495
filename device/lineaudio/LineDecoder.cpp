#include "device/lineaudio/LineDecoder.h"

#include "device/lineaudio/FskToneMeter.h"

#include <algorithm>
#include <cmath>

namespace lineaudio {

namespace {

// The longest FSK message (258 characters of ten bits at 1200 bit/s) lasts 2.15 s; the arbiter
// names a message within a second of its end, and the line's last slice is in the history by
// then.
constexpr int SliceSamples = SampleRate / 8;
constexpr int HistorySamples = 4 * SampleRate;

} // namespace

LineDecoder::LineDecoder(MessageArbiter::CallSink sink)
    : m_history(HistorySamples)
    , m_arbiter(std::move(sink), [this](const ReceivedMessage& m) { return standardOnTheLine(m); })
    , m_etsi(ClipStandard::EtsiFsk, [this](const ReceivedMessage& m) { m_arbiter.offer(m); })
    , m_bell(ClipStandard::BellFsk, [this](const ReceivedMessage& m) { m_arbiter.offer(m); })
    , m_spandspEtsi(ClipStandard::EtsiFsk, [this](const ReceivedMessage& m) { m_arbiter.offer(m); })
    , m_spandspBell(ClipStandard::BellFsk, [this](const ReceivedMessage& m) { m_arbiter.offer(m); })
    , m_dtmf([this](const ReceivedMessage& m) { m_arbiter.offer(m); }) {}

void LineDecoder::process(const int16_t* samples, int count, int64_t position) {
    for (int done = 0; done < count;) {
        const int slice = std::min(SliceSamples, count - done);
        processSlice(samples + done, slice, position + done);
        done += slice;
    }
}

void LineDecoder::processSlice(const int16_t* samples, int count, int64_t position) {
    m_filtered.resize(count);
    m_filtered16.resize(count);
    for (int i = 0; i < count; ++i) {
        const float y = m_filter.filter(samples[i]);
        m_filtered[i] = y;
        m_filtered16[i] = int16_t(std::lrint(std::clamp(y, -32768.0f, 32767.0f)));
    }
    m_history.append(m_filtered.data(), count, position);
    m_etsi.process(m_filtered.data(), count, position);
    m_bell.process(m_filtered.data(), count, position);
    m_spandspEtsi.process(m_filtered16.data(), count, position);
    m_spandspBell.process(m_filtered16.data(), count, position);
    m_dtmf.process(m_filtered.data(), count, position);
    m_arbiter.advanceTo(position + count);
}

void LineDecoder::flush() {
    m_dtmf.flush();
    m_arbiter.flush();
}

std::optional<ClipStandard> LineDecoder::standardOnTheLine(const ReceivedMessage& message) const {
    const std::optional<FskTones> tones = measureFskTones(m_history, message);
    return tones ? std::optional(standardOfTones(*tones)) : std::nullopt;
}

} // namespace lineaudio
