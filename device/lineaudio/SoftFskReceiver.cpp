#include "device/lineaudio/SoftFskReceiver.h"

#include <spandsp.h>

#include <cmath>
#include <numbers>
#include <numeric>

namespace lineaudio {

namespace {

// The running sums are rebuilt from the ring this often, so rounding cannot pile up.
constexpr int RefreshInterval = 4096;

} // namespace

FskModem fskModemFor(ClipStandard standard) {
    const fsk_spec_t& spec =
        preset_fsk_specs[standard == ClipStandard::BellFsk ? FSK_BELL202 : FSK_V23CH1];
    return {spec.freq_zero, spec.freq_one, float(spec.baud_rate) / 100.0f};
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
    , m_clock(fskModemFor(standard).bitRate / SampleRate,
              FskFramer(standard, fskModemFor(standard).bitRate, std::move(sink))) {
    const FskModem modem = fskModemFor(standard);
    m_window = int(std::lround(SampleRate / modem.bitRate));
    m_delay = m_window / 2;
    // The correlator's crossing marks the boundary when the window's centre is on it; the clocks
    // take samples m_delay behind the newest, each sample covering its start to its end.
    m_transitionLag = 0.5f + float(m_window - 1) / 2 - float(m_delay);
    m_spaceRing.assign(m_window, {});
    m_markRing.assign(m_window, {});
    // The ring holds the newest sample at m_ringIndex; the one m_delay older lies m_delay slots
    // before it.
    m_delayedIndex = (m_window - m_delay) % m_window;
}

void SoftFskReceiver::process(const float* samples, int count, int64_t position) {
    for (int i = 0; i < count; ++i) {
        const std::complex<float> space = m_space.mix(samples[i]);
        const std::complex<float> mark = m_mark.mix(samples[i]);
        m_spaceSum += space - m_spaceRing[m_ringIndex];
        m_markSum += mark - m_markRing[m_ringIndex];
        m_spaceRing[m_ringIndex] = space;
        m_markRing[m_ringIndex] = mark;
        if (++m_ringIndex == m_window)
            m_ringIndex = 0;
        if (++m_sinceRefresh == RefreshInterval)
            refreshSums();

        // The correlator says mark where the mark tone is the stronger; a bit transition lies
        // where the difference changes sign, between the previous sample and this one.
        const float difference = std::norm(m_markSum) - std::norm(m_spaceSum);
        if ((difference >= 0) != (m_previousDifference >= 0))
            m_clock.correct(m_previousDifference / (m_previousDifference - difference) -
                            m_transitionLag);
        m_previousDifference = difference;

        const std::complex<float> delayedSpace = m_spaceRing[m_delayedIndex];
        const std::complex<float> delayedMark = m_markRing[m_delayedIndex];
        if (++m_delayedIndex == m_window)
            m_delayedIndex = 0;
        m_clock.step(m_totals, delayedSpace, delayedMark, position + i - m_delay);
        m_totals.space += std::complex<double>(delayedSpace);
        m_totals.mark += std::complex<double>(delayedMark);
    }
}

void SoftFskReceiver::refreshSums() {
    m_sinceRefresh = 0;
    m_spaceSum = std::accumulate(m_spaceRing.begin(), m_spaceRing.end(), std::complex<float>{});
    m_markSum = std::accumulate(m_markRing.begin(), m_markRing.end(), std::complex<float>{});
}

} // namespace lineaudio
