#include "device/lineaudio/SoftFskReceiver.h"

#include <cmath>
#include <numbers>
#include <numeric>

namespace lineaudio {

namespace {

// The share of the line's power that the two tones must hold for the signal to count as clear
// FSK: about 1.1 for a clean burst, 1.0 at 6 dB SNR, 0.56 for white noise, less for ringing.
constexpr float ClearToneShare = 0.75f;
// Whether the line is clear FSK is judged over some 30 samples, not sample by sample.
constexpr float ClaritySmoothing = 1.0f / 32;
// The running sums are rebuilt from the ring this often, so rounding cannot pile up.
constexpr int RefreshInterval = 4096;

} // namespace

SoftFskReceiver::Mixer::Mixer(int frequencyHz) {
    const int period = SampleRate / std::gcd(SampleRate, frequencyHz);
    m_table.reserve(period);
    for (int n = 0; n < period; ++n)
        m_table.push_back(
            std::polar(1.0f, float(-2 * std::numbers::pi * frequencyHz * n / double(SampleRate))));
}

SoftFskReceiver::SoftFskReceiver(ClipStandard standard, MessageSink sink)
    : m_space(fskModemFor(standard).spaceHz)
    , m_mark(fskModemFor(standard).markHz)
    , m_window(int(std::lround(SampleRate / fskModemFor(standard).bitRate)))
    , m_rateEstimator(SampleRate / fskModemFor(standard).bitRate)
    , m_clock(fskModemFor(standard), m_window, FskFramer(standard, std::move(sink))) {
    m_spaceRing.assign(m_window, {});
    m_markRing.assign(m_window, {});
    m_powerRing.assign(m_window, 0.0f);
    // A tone alone puts window/2 times the window's power into its correlator; white noise puts
    // in its power once, into each.
    m_clearToneShare = ClearToneShare * float(m_window) / 2;
}

void SoftFskReceiver::process(const float* samples, int count, int64_t position) {
    for (int i = 0; i < count; ++i) {
        const std::complex<float> space = m_space.mix(samples[i]);
        const std::complex<float> mark = m_mark.mix(samples[i]);
        const float power = samples[i] * samples[i];
        m_spaceSum += space - m_spaceRing[m_ringIndex];
        m_markSum += mark - m_markRing[m_ringIndex];
        m_powerSum += power - m_powerRing[m_ringIndex];
        m_spaceRing[m_ringIndex] = space;
        m_markRing[m_ringIndex] = mark;
        m_powerRing[m_ringIndex] = power;
        if (++m_ringIndex == m_window)
            m_ringIndex = 0;
        if (++m_sinceRefresh == RefreshInterval)
            refreshSums();

        // The correlator says mark where the mark tone is the stronger; a bit transition lies
        // where the difference changes sign, between the previous sample and this one.
        const float markEnergy = std::norm(m_markSum);
        const float spaceEnergy = std::norm(m_spaceSum);
        const float difference = markEnergy - spaceEnergy;
        m_clarity += ClaritySmoothing *
                     (markEnergy + spaceEnergy - m_clearToneShare * m_powerSum - m_clarity);
        const bool clear = m_clarity > 0;
        if ((difference >= 0) != (m_previousDifference >= 0)) {
            const double crossing = m_previousDifference / (m_previousDifference - difference);
            if (const auto rate =
                    m_rateEstimator.transition(double(position + i - 1) + crossing, clear))
                m_clock.setRate(*rate);
        }
        m_previousDifference = difference;
        m_clock.step({m_spaceSum, m_markSum, difference, markEnergy + spaceEnergy}, clear,
                     position + i);
    }
}

void SoftFskReceiver::refreshSums() {
    m_sinceRefresh = 0;
    m_powerSum = std::accumulate(m_powerRing.begin(), m_powerRing.end(), 0.0f);
    m_spaceSum = std::accumulate(m_spaceRing.begin(), m_spaceRing.end(), std::complex<float>{});
    m_markSum = std::accumulate(m_markRing.begin(), m_markRing.end(), std::complex<float>{});
}

} // namespace lineaudio
