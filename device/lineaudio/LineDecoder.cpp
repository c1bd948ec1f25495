#include "device/lineaudio/LineDecoder.h"

#include "device/lineaudio/FskToneMeter.h"

#include <algorithm>

namespace lineaudio {

namespace {

// The longest FSK message (258 characters of ten bits at 1200 bit/s) lasts 2.15 s; the arbiter
// names a message within a second of its end, and the line's latest block is in the history by
// then.
constexpr int HistorySamples = 4 * SampleRate;
// What a waking receiver hears of the quiet before: more than the filter's memory (some 20
// samples to fall by 60 dB), the bit clock's 256 samples of correlations and the 16 bits after
// which it counts a burst as over, and the FSK receivers' clarity (32 samples to settle).
constexpr int LookBackSamples = 5 * squelch::BlockSamples;
// How long the receivers stay awake on a quiet line: longer than the DTMF receiver waits after
// a burst's last tone (0.4 s), than an FSK framer waits for the carrier's end, and than the
// second opinion waits for all of our readings of a message (0.2 s).
constexpr int AwakeSamples = 25 * squelch::BlockSamples;
static_assert(LookBackSamples % squelch::BlockSamples == 0);

} // namespace

LineDecoder::LineDecoder(MessageArbiter::CallSink sink)
    : m_lookBack(LookBackSamples)
    , m_history(HistorySamples)
    , m_arbiter(std::move(sink), [this](const ReceivedMessage& m) { return standardOnTheLine(m); })
    , m_etsi(ClipStandard::EtsiFsk, [this](const ReceivedMessage& m) { offerOurFsk(m); })
    , m_bell(ClipStandard::BellFsk, [this](const ReceivedMessage& m) { offerOurFsk(m); })
    , m_secondOpinion(m_history, [this](const ReceivedMessage& m) { m_arbiter.offer(m); })
    , m_dtmf([this](const ReceivedMessage& m) { m_arbiter.offer(m); }) {}

void LineDecoder::process(const int16_t* samples, int count, int64_t position) {
    for (int done = 0; done < count;) {
        if (m_inBlock == 0 && count - done >= squelch::BlockSamples) {
            processBlock(samples + done, squelch::BlockSamples, position + done);
            done += squelch::BlockSamples;
            continue;
        }
        if (m_inBlock == 0)
            m_blockStart = position + done;
        const int take = std::min(count - done, squelch::BlockSamples - m_inBlock);
        std::copy_n(samples + done, take, m_block.begin() + m_inBlock);
        m_inBlock += take;
        done += take;
        if (m_inBlock == squelch::BlockSamples) {
            m_inBlock = 0;
            processBlock(m_block.data(), squelch::BlockSamples, m_blockStart);
        }
    }
}

void LineDecoder::processBlock(const int16_t* samples, int count, int64_t position) {
    const bool loud = !squelch::isQuiet(samples, count);
    if (loud) {
        m_quietSamples = 0;
        if (!m_awake)
            wake(position);
    }
    if (m_awake) {
        hear(samples, count, position);
        // Counted only while awake, so that days of quiet cannot run the count over.
        if (!loud)
            m_quietSamples += count;
        m_awake = m_quietSamples < AwakeSamples;
        if (!m_awake) {
            m_etsi.rest(position + count);
            m_bell.rest(position + count);
        }
    } else {
        remember(samples, count);
    }
    m_arbiter.advanceTo(position + count);
}

void LineDecoder::remember(const int16_t* samples, int count) {
    std::copy_n(samples, count, m_lookBack.begin() + m_lookBackNext);
    m_lookBackNext = (m_lookBackNext + count) % LookBackSamples;
}

void LineDecoder::wake(int64_t position) {
    m_awake = true;
    // The filter starts afresh on the look-back: what it held before the receivers slept has
    // long died away.
    m_filter = HighPassFilter();
    const int64_t missed = std::min<int64_t>(LookBackSamples, position - m_heardUntil);
    for (int64_t from = position - missed; from < position; from += squelch::BlockSamples) {
        const int at =
            int((m_lookBackNext + LookBackSamples - (position - from)) % LookBackSamples);
        hear(m_lookBack.data() + at, squelch::BlockSamples, from);
    }
}

void LineDecoder::hear(const int16_t* samples, int count, int64_t position) {
    m_filtered.resize(count);
    m_filter.filter(samples, m_filtered.data(), count);
    m_history.append(m_filtered.data(), count, position);
    SoftFskReceiver::processBoth(m_etsi, m_bell, m_filtered.data(), count, position);
    m_dtmf.process(m_filtered.data(), count, position);
    m_heardUntil = position + count;
    m_secondOpinion.advanceTo(m_heardUntil);
}

void LineDecoder::offerOurFsk(const ReceivedMessage& message) {
    m_arbiter.offer(message);
    m_secondOpinion.note(message);
}

void LineDecoder::flush() {
    if (m_inBlock > 0) {
        if (!squelch::isQuiet(m_block.data(), m_inBlock) && !m_awake)
            wake(m_blockStart);
        if (m_awake)
            hear(m_block.data(), m_inBlock, m_blockStart);
        m_inBlock = 0;
    }
    m_dtmf.flush();
    m_secondOpinion.flush();
    m_arbiter.flush();
}

std::optional<ClipStandard> LineDecoder::standardOnTheLine(const ReceivedMessage& message) const {
    const std::optional<FskTones> tones = measureFskTones(m_history, message);
    return tones ? std::optional(standardOfTones(*tones)) : std::nullopt;
}

} // namespace lineaudio
