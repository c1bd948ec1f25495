#include "device/lineaudio/SoftFskReceiver.h"

#include <spandsp.h>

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

FskModem fskModemFor(ClipStandard standard) {
    const fsk_spec_t& preset =
        preset_fsk_specs[standard == ClipStandard::BellFsk ? FSK_BELL202 : FSK_V23CH1];
    return {preset.freq_zero, preset.freq_one, float(preset.baud_rate) / 100.0f};
}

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
    , m_rateEstimator(SampleRate / fskModemFor(standard).bitRate)
    , m_clock(fskModemFor(standard).bitRate / SampleRate, FskFramer(standard, std::move(sink))) {
    const FskModem modem = fskModemFor(standard);
    m_window = int(std::lround(SampleRate / modem.bitRate));
    m_delay = m_window / 2;
    // The correlator's crossing marks the boundary when the window's centre is on it; the clock
    // takes samples m_delay behind the newest, each sample covering its start to its end.
    m_transitionLag = 0.5f + float(m_window - 1) / 2 - float(m_delay);
    m_spaceRing.assign(m_window, {});
    m_markRing.assign(m_window, {});
    m_powerRing.assign(m_window, 0.0f);
    // A tone alone puts window/2 times the window's power into its correlator; white noise puts
    // in its power once, into each.
    m_clearToneShare = ClearToneShare * float(m_window) / 2;
    // The ring holds the newest sample at m_ringIndex; the one m_delay older lies m_delay slots
    // before it.
    m_delayedIndex = (m_window - m_delay) % m_window;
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
        if ((difference >= 0) != (m_previousDifference >= 0))
            transition(m_previousDifference / (m_previousDifference - difference),
                       position + i - 1);
        m_previousDifference = difference;

        m_clock.step(m_spaceRing[m_delayedIndex], m_markRing[m_delayedIndex],
                     position + i - m_delay);
        if (++m_delayedIndex == m_window)
            m_delayedIndex = 0;
    }
}

void SoftFskReceiver::transition(float crossing, int64_t previousSample) {
    const bool clear = m_clarity > 0;
    if (const auto rate = m_rateEstimator.transition(double(previousSample) + crossing, clear))
        m_clock.setRate(*rate);
    m_clock.correct(crossing - m_transitionLag, clear);
}

void SoftFskReceiver::refreshSums() {
    m_sinceRefresh = 0;
    m_powerSum = std::accumulate(m_powerRing.begin(), m_powerRing.end(), 0.0f);
    m_spaceSum = std::accumulate(m_spaceRing.begin(), m_spaceRing.end(), std::complex<float>{});
    m_markSum = std::accumulate(m_markRing.begin(), m_markRing.end(), std::complex<float>{});
}

} // namespace lineaudio
