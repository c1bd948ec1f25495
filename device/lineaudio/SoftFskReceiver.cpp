#include "device/lineaudio/SoftFskReceiver.h"

#include <algorithm>
#include <cmath>

namespace lineaudio {

SoftFskReceiver::SoftFskReceiver(ClipStandard standard, MessageSink sink)
    : m_window(int(std::lround(SampleRate / fskModemFor(standard).bitRate)))
    , m_correlator(fskModemFor(standard), m_window)
    , m_rateEstimator(SampleRate / fskModemFor(standard).bitRate)
    , m_clock(fskModemFor(standard), m_window, FskFramer(standard, std::move(sink))) {}

void SoftFskReceiver::process(const float* samples, int count, int64_t position) {
    for (int done = 0; done < count;) {
        const int block = std::min(FskCorrelator::MaxBlock, count - done);
        m_correlator.correlate(samples + done, block);
        readBlock(block, position + done);
        done += block;
    }
}

void SoftFskReceiver::readBlock(int count, int64_t position) {
    const FskCorrelator& c = m_correlator;
    for (int i = 0; i < count; ++i) {
        // The correlator says mark where the mark tone is the stronger; a bit transition lies
        // where the difference changes sign, between the previous sample and this one.
        const float difference = c.markEnergy(i) - c.spaceEnergy(i);
        const bool clear = c.clear(i);
        if ((difference >= 0) != (m_previousDifference >= 0)) {
            const double crossing = m_previousDifference / (m_previousDifference - difference);
            if (const auto rate =
                    m_rateEstimator.transition(double(position + i - 1) + crossing, clear))
                m_clock.setRate(*rate);
        }
        m_previousDifference = difference;
        m_clock.step({{c.spaceRe(i), c.spaceIm(i)},
                      {c.markRe(i), c.markIm(i)},
                      difference,
                      c.markEnergy(i) + c.spaceEnergy(i)},
                     clear, position + i);
    }
}

} // namespace lineaudio
