#include "device/lineaudio/SoftFskReceiver.h"

#include <algorithm>
#include <cmath>

namespace lineaudio {

namespace {

// In noise a burst's clarity dips for dozens of bits; the clock rests only after a stretch
// without clear FSK that no burst holds (and that is longer than the 16 bits over which the
// clock and the rate estimator keep a burst's rate).
constexpr int RestAfterBits = 160;
// Where it wakes, the clock first reads this much of the line before the block.
constexpr int LookBackSamples = 256;

} // namespace

SoftFskReceiver::SoftFskReceiver(ClipStandard standard, MessageSink sink)
    : m_window(int(std::lround(SampleRate / fskModemFor(standard).bitRate)))
    , m_restAfter(int(std::lround(RestAfterBits * SampleRate / fskModemFor(standard).bitRate)))
    , m_correlator(fskModemFor(standard), m_window)
    , m_rateEstimator(SampleRate / fskModemFor(standard).bitRate)
    , m_clock(fskModemFor(standard), m_window, FskFramer(standard, std::move(sink))) {
    m_lookBack.reserve(LookBackSamples);
}

void SoftFskReceiver::process(const float* samples, int count, int64_t position) {
    for (int done = 0; done < count;) {
        const int block = std::min(FskCorrelator::MaxBlock, count - done);
        m_correlator.correlate(samples + done, block);
        readBlock(block, position + done);
        done += block;
    }
}

Correlation SoftFskReceiver::correlationAt(int i) const {
    const FskCorrelator& c = m_correlator;
    return {{c.spaceRe(i), c.spaceIm(i)},
            {c.markRe(i), c.markIm(i)},
            c.markEnergy(i) - c.spaceEnergy(i),
            c.markEnergy(i) + c.spaceEnergy(i)};
}

void SoftFskReceiver::readBlock(int count, int64_t position) {
    if (!m_awake) {
        if (!m_correlator.anyClear()) {
            keepLookBack(count, position);
            return;
        }
        wake();
    }
    for (int i = 0; i < count; ++i) {
        const bool clear = m_correlator.clear(i);
        if (clear)
            m_lastClear = position + i;
        readSample(correlationAt(i), clear, position + i);
    }
    if (position + count - 1 - m_lastClear > m_restAfter) {
        m_clock.pause();
        m_rateEstimator.endBurst();
        m_awake = false;
        m_lookBack.clear();
        m_lookBackFrom = position + count;
        m_differenceBeforeLookBack = m_previousDifference;
    }
}

void SoftFskReceiver::readSample(const Correlation& correlation, bool clear, int64_t position) {
    // The correlator says mark where the mark tone is the stronger; a bit transition lies where
    // the difference changes sign, between the previous sample and this one.
    const float difference = correlation.difference;
    if ((difference >= 0) != (m_previousDifference >= 0)) {
        const double crossing = m_previousDifference / (m_previousDifference - difference);
        if (const auto rate = m_rateEstimator.transition(double(position - 1) + crossing, clear))
            m_clock.setRate(*rate);
    }
    m_previousDifference = difference;
    m_clock.step(correlation, clear, position);
}

void SoftFskReceiver::keepLookBack(int count, int64_t position) {
    const int kept = std::min(count, LookBackSamples);
    const int surplus = int(m_lookBack.size()) + kept - LookBackSamples;
    if (surplus > 0) {
        m_differenceBeforeLookBack = m_lookBack[size_t(surplus - 1)].difference;
        m_lookBack.erase(m_lookBack.begin(), m_lookBack.begin() + surplus);
    }
    if (kept < count)
        m_differenceBeforeLookBack = correlationAt(count - kept - 1).difference;
    for (int i = count - kept; i < count; ++i)
        m_lookBack.push_back(correlationAt(i));
    m_lookBackFrom = position + count - int64_t(m_lookBack.size());
}

void SoftFskReceiver::wake() {
    m_awake = true;
    m_clock.resume(m_lookBackFrom);
    m_previousDifference = m_differenceBeforeLookBack;
    for (size_t i = 0; i < m_lookBack.size(); ++i)
        readSample(m_lookBack[i], false, m_lookBackFrom + int64_t(i));
    m_lookBack.clear();
}

} // namespace lineaudio
