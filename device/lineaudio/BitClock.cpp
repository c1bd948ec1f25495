#include "device/lineaudio/BitClock.h"

#include <algorithm>
#include <cmath>

namespace lineaudio {

namespace {

// Loop gains: how much of the timing error one transition corrects, and how much of it moves
// the rate. Small enough to ride over noisy transitions, large enough to lock within the
// channel seizure.
constexpr float PhaseGain = 0.05f;
constexpr float RateGain = PhaseGain * PhaseGain / 8;
// The rate never wanders further than this from the nominal one.
constexpr float MaxRateDeviation = 0.06f;

} // namespace

BitClock::BitClock(float bitsPerSample, FskFramer framer)
    : m_nominal(bitsPerSample)
    , m_rate(bitsPerSample)
    , m_framer(std::move(framer)) {}

void BitClock::correct(float transitionOffset, bool followRate) {
    // A transition belongs on a bit boundary, where the phase wraps.
    const float phaseThere = m_phase + transitionOffset * m_rate;
    const float error = phaseThere - std::floor(phaseThere + 0.5f);
    m_phase -= PhaseGain * error;
    if (followRate)
        m_rate -= RateGain * error * m_nominal;
    m_rate =
        std::clamp(m_rate, m_nominal * (1 - MaxRateDeviation), m_nominal * (1 + MaxRateDeviation));
    // Never wrap here: a wrap would end a bit or repeat one without a sample in it.
    m_phase = std::clamp(m_phase, 0.0f, std::nextafter(1.0f, 0.0f));
}

void BitClock::setRate(float bitsPerSample) {
    m_rate = std::clamp(bitsPerSample, m_nominal * (1 - MaxRateDeviation),
                        m_nominal * (1 + MaxRateDeviation));
}

void BitClock::endBit(std::complex<float> space, std::complex<float> mark, int64_t position) {
    // The bit ends inside this sample: its share before the boundary closes the bit, the rest
    // opens the next one.
    const float share = (1.0f - m_phase) / m_rate;
    const std::complex<float> spaceIntegral = m_space + share * space;
    const std::complex<float> markIntegral = m_mark + share * mark;
    m_space = (1.0f - share) * space;
    m_mark = (1.0f - share) * mark;

    const float spaceEnergy = std::norm(spaceIntegral);
    const float markEnergy = std::norm(markIntegral);
    const float total = spaceEnergy + markEnergy;
    const float margin = total > 0 ? std::abs(markEnergy - spaceEnergy) / total : 0.0f;
    m_framer.putBit(markEnergy > spaceEnergy, margin, total, position);
}

} // namespace lineaudio
