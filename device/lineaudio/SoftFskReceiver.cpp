#include "device/lineaudio/SoftFskReceiver.h"

#include <spandsp.h>

#include <cmath>
#include <numbers>
#include <numeric>

namespace lineaudio {

namespace {

// The bit clocks' first guesses of the sender's rate. The loop follows from each; starting
// from several lets one of them lock at once on a sender that runs a few per cent off.
constexpr float RateGuesses[] = {0.975f, 1.0f, 1.025f};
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
    , m_mark(fskModemFor(standard).markHz) {
    const FskModem modem = fskModemFor(standard);
    m_window = int(std::lround(SampleRate / modem.bitRate));
    m_delay = m_window / 2;
    // The correlator's crossing marks the boundary when the window's centre is on it; the clocks
    // take samples m_delay behind the newest, each sample covering its start to its end.
    m_transitionLag = 0.5f + float(m_window - 1) / 2 - float(m_delay);
    m_spaceRing.assign(m_window, {});
    m_markRing.assign(m_window, {});
    for (const float guess : RateGuesses)
        m_clocks.emplace_back(modem.bitRate / SampleRate, guess,
                              FskFramer(standard, modem.bitRate, sink));
}

void SoftFskReceiver::process(const float* samples, int count, int64_t position) {
    for (int i = 0; i < count; ++i) {
        const std::complex<float> space = m_space.mix(samples[i]);
        const std::complex<float> mark = m_mark.mix(samples[i]);
        m_spaceSum += std::complex<double>(space - m_spaceRing[m_ringIndex]);
        m_markSum += std::complex<double>(mark - m_markRing[m_ringIndex]);
        m_spaceRing[m_ringIndex] = space;
        m_markRing[m_ringIndex] = mark;
        if (++m_sinceRefresh == RefreshInterval)
            refreshSums();

        const float spaceEnergy = float(std::norm(m_spaceSum));
        const float markEnergy = float(std::norm(m_markSum));
        const float total = spaceEnergy + markEnergy;
        const float soft = total > 0 ? (markEnergy - spaceEnergy) / total : 0.0f;

        const int delayed = (m_ringIndex - m_delay + m_window) % m_window;
        const bool transition = (soft >= 0) != (m_previousSoft >= 0);
        // Where between the previous sample and this one the correlator crossed zero.
        const float crossing = transition ? m_previousSoft / (m_previousSoft - soft) : 0.0f;
        for (BitClock& clock : m_clocks) {
            if (transition)
                clock.correct(crossing - m_transitionLag);
            clock.step(m_spaceRing[delayed], m_markRing[delayed], position + i - m_delay);
        }
        m_previousSoft = soft;
        if (++m_ringIndex == m_window)
            m_ringIndex = 0;
    }
}

void SoftFskReceiver::refreshSums() {
    m_sinceRefresh = 0;
    m_spaceSum =
        std::accumulate(m_spaceRing.begin(), m_spaceRing.end(), std::complex<double>{},
                        [](auto sum, auto value) { return sum + std::complex<double>(value); });
    m_markSum =
        std::accumulate(m_markRing.begin(), m_markRing.end(), std::complex<double>{},
                        [](auto sum, auto value) { return sum + std::complex<double>(value); });
}

} // namespace lineaudio
