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

BitClock::BitClock(float bitsPerSample, float rateFactor, FskFramer framer)
    : m_nominal(bitsPerSample)
    , m_rate(bitsPerSample * rateFactor)
    , m_framer(std::move(framer)) {}

void BitClock::step(std::complex<float> space, std::complex<float> mark, int64_t position) {
    const float next = m_phase + m_rate;
    if (next < 1.0f) {
        m_space += space;
        m_mark += mark;
        m_phase = next;
        return;
    }
    // The bit ends inside this sample: its share before the boundary closes the bit, the rest
    // opens the next one.
    const float before = (1.0f - m_phase) / m_rate;
    m_space += before * space;
    m_mark += before * mark;
    dump(position);
    m_space = (1.0f - before) * space;
    m_mark = (1.0f - before) * mark;
    m_phase = next - 1.0f;
}

void BitClock::correct(float transitionOffset) {
    // A transition belongs on a bit boundary, where the phase wraps.
    const float phaseThere = m_phase + transitionOffset * m_rate;
    const float error = phaseThere - std::round(phaseThere);
    m_phase -= PhaseGain * error;
    m_rate -= RateGain * error * m_nominal;
    m_rate =
        std::clamp(m_rate, m_nominal * (1 - MaxRateDeviation), m_nominal * (1 + MaxRateDeviation));
    // Never wrap here: a wrap would end a bit or repeat one without a sample in it.
    m_phase = std::clamp(m_phase, 0.0f, std::nextafter(1.0f, 0.0f));
}

void BitClock::dump(int64_t position) {
    const float space = std::norm(m_space);
    const float mark = std::norm(m_mark);
    const float total = space + mark;
    const float margin = total > 0 ? std::abs(mark - space) / total : 0.0f;
    m_framer.putBit(mark > space, margin, total, m_mark, position);
}

} // namespace lineaudio
