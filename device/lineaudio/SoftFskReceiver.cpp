#include "device/lineaudio/SoftFskReceiver.h"

#include "device/lineaudio/SignChanges.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lineaudio {

namespace {

// In noise a burst's clarity dips for dozens of bits; the clock rests only after a stretch
// without clear FSK that no burst holds (and that is longer than the 16 bits over which the
// clock and the rate estimator keep a burst's rate).
constexpr int RestAfterBits = 160;
// Where it wakes, the clock first reads this much of the line before the block: as much as the
// correlator's ring keeps of it.
constexpr int LookBackSamples = CorrelationRing::Reach;

} // namespace

SoftFskReceiver::SoftFskReceiver(ClipStandard standard, MessageSink sink)
    : m_window(int(std::lround(SampleRate / fskModemFor(standard).bitRate)))
    , m_restAfter(int(std::lround(RestAfterBits * SampleRate / fskModemFor(standard).bitRate)))
    , m_correlator(fskModemFor(standard), m_window)
    , m_rateEstimator(SampleRate / fskModemFor(standard).bitRate)
    , m_clock(fskModemFor(standard), m_window, m_correlator.ring(),
              FskFramer(standard, std::move(sink))) {
    m_crossings.resize(std::max(FskCorrelator::MaxBlock, LookBackSamples));
}

void SoftFskReceiver::processBoth(SoftFskReceiver& first, SoftFskReceiver& second,
                                  const float* samples, int count, int64_t position) {
    for (int done = 0; done < count;) {
        const int block = std::min(FskCorrelator::MaxBlock, count - done);
        FskCorrelator::correlateBoth(first.m_correlator, second.m_correlator, samples + done, block,
                                     position + done);
        first.readBlock(block, position + done);
        second.readBlock(block, position + done);
        done += block;
    }
}

void SoftFskReceiver::readBlock(int count, int64_t position) {
    if (!m_awake) {
        if (m_correlator.lastClear() < 0) {
            keepLookBack(count, position);
            return;
        }
        wake(position);
    }
    const uint8_t* clear = m_correlator.clearness();
    const bool anyClear = m_correlator.lastClear() >= 0;
    findTransitions(count, position, clear, anyClear);
    // The estimator does not depend on the clock, so the whole block's transitions go to it
    // first; the clock takes a rate from the sample it came at.
    int from = 0;
    for (const RateChange& change : m_rateChanges) {
        m_clock.step(clear + from, change.sample - from, position + from);
        m_clock.setRate(change.bitsPerSample);
        from = change.sample;
    }
    m_clock.step(clear + from, count - from, position + from);
    if (anyClear)
        m_lastClear = position + m_correlator.lastClear();
    if (position + count - 1 - m_lastClear > m_restAfter)
        rest(position + count);
}

void SoftFskReceiver::rest(int64_t position) {
    if (!m_awake)
        return;
    m_clock.pause();
    m_rateEstimator.endBurst();
    m_awake = false;
    m_lookBackFrom = m_lookBackUntil = position;
    m_differenceBeforeLookBack = m_previousDifference;
}

void SoftFskReceiver::findTransitions(int count, int64_t position, const uint8_t* clear,
                                      bool anyClear) {
    m_rateChanges.clear();
    if (count == 0)
        return;
    const CorrelationRing& ring = m_correlator.ring();
    auto difference = [&](int i) { return ring.differences[CorrelationRing::slot(position + i)]; };
    // Without clear FSK, a transition can only end a burst being measured.
    if (!anyClear && !m_rateEstimator.measuring()) {
        m_previousDifference = difference(count - 1);
        return;
    }
    // Only the samples where the sign changes are looked at.
    int crossings = 0;
    float previous = m_previousDifference;
    for (int done = 0; done < count;) {
        const int run = CorrelationRing::runFrom(position + done, count - done);
        const float* differences = &ring.differences[CorrelationRing::slot(position + done)];
        crossings += signChanges<SignChange::Any>(differences, run, previous, done,
                                                  m_crossings.data() + crossings);
        previous = differences[run - 1];
        done += run;
    }
    for (int n = 0; n < crossings; ++n) {
        const int i = m_crossings[size_t(n)];
        if (!clear[i] && !m_rateEstimator.measuring())
            continue;
        // The transition lies where the difference crosses zero, between this sample and the one
        // before.
        const float before = i > 0 ? difference(i - 1) : m_previousDifference;
        const double crossing = before / (before - difference(i));
        const double time = double(position + i - 1) + crossing;
        if (!clear[i])
            m_rateEstimator.unclearTransition(time);
        else if (const auto rate = m_rateEstimator.transition(time, true))
            m_rateChanges.push_back({i, *rate});
    }
    m_previousDifference = previous;
}

void SoftFskReceiver::restartLookBackAfterGap(int64_t position) {
    // Where the line skipped samples, what came before is not the line before this block.
    if (position != m_lookBackUntil) {
        m_lookBackFrom = m_lookBackUntil = position;
        m_differenceBeforeLookBack = 0;
    }
}

void SoftFskReceiver::keepLookBack(int count, int64_t position) {
    restartLookBackAfterGap(position);
    m_lookBackUntil = position + count;
    if (m_lookBackUntil - m_lookBackFrom > LookBackSamples) {
        m_lookBackFrom = m_lookBackUntil - LookBackSamples;
        m_differenceBeforeLookBack =
            m_correlator.ring().differences[CorrelationRing::slot(m_lookBackFrom - 1)];
    }
}

void SoftFskReceiver::wake(int64_t position) {
    m_awake = true;
    restartLookBackAfterGap(position);
    m_clock.resume(m_lookBackFrom);
    m_previousDifference = m_differenceBeforeLookBack;
    // Read as a line without clear FSK, where the estimator finds no rate.
    const int count = int(m_lookBackUntil - m_lookBackFrom);
    static constexpr std::array<uint8_t, LookBackSamples> unclear{};
    findTransitions(count, m_lookBackFrom, unclear.data(), false);
    m_clock.step(unclear.data(), count, m_lookBackFrom);
}

} // namespace lineaudio
