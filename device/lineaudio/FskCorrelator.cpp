#include "device/lineaudio/FskCorrelator.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <numeric>

namespace lineaudio {

namespace {

// A sample's four tone sums lie in its correlation as they do in a vector of tones.
static_assert(sizeof(Correlation) == 6 * sizeof(float) && offsetof(Correlation, space) == 0 &&
              offsetof(Correlation, mark) == 2 * sizeof(float) &&
              offsetof(Correlation, difference) == 4 * sizeof(float) &&
              offsetof(Correlation, energy) == 5 * sizeof(float));

// The share of the line's power that the two tones must hold for the signal to count as clear
// FSK: about 1.1 for a clean burst, 1.0 at 6 dB SNR, 0.56 for white noise, less for ringing.
constexpr float ClearToneShare = 0.75f;
// Whether the line is clear FSK is judged over some 30 samples, not sample by sample.
constexpr float ClaritySmoothing = 1.0f / 32;
// The running sums are rebuilt from the window this often, so rounding cannot pile up.
constexpr int RefreshInterval = 4096;

// The oscillator e^(-j 2 pi f n / rate) at sample n, from its phase within its period, so that
// it stays exact however far the stream has run.
std::complex<float> turnOf(int frequencyHz, int n) {
    const int period = SampleRate / std::gcd(SampleRate, frequencyHz);
    return std::polar(
        1.0f, float(-2 * std::numbers::pi * frequencyHz * (n % period) / double(SampleRate)));
}

} // namespace

FskCorrelator::FskCorrelator(const FskModem& modem, int window)
    : m_window(window)
    , m_period(std::lcm(SampleRate / std::gcd(SampleRate, modem.spaceHz),
                        SampleRate / std::gcd(SampleRate, modem.markHz)))
    // A tone alone puts window/2 times the window's power into its correlator; white noise puts
    // in its power once, into each.
    , m_clearToneShare(ClearToneShare * float(window) / 2)
    , m_mixed(size_t(window + MaxBlock), Tones{})
    , m_squares(size_t(window + MaxBlock), 0.0f)
    , m_clear(MaxBlock, 0) {
    for (int n = 0; n < m_period + MaxBlock; ++n) {
        const std::complex<float> space = turnOf(modem.spaceHz, n);
        const std::complex<float> mark = turnOf(modem.markHz, n);
        m_turns.push_back(Tones{space.real(), space.imag(), mark.real(), mark.imag()});
    }
}

void FskCorrelator::correlate(const float* samples, int count, int64_t position) {
    measure(std::array{this}, samples, count, position);
}

void FskCorrelator::correlateBoth(FskCorrelator& first, FskCorrelator& second, const float* samples,
                                  int count, int64_t position) {
    if (first.m_time == second.m_time) {
        measure(std::array{&first, &second}, samples, count, position);
    } else {
        measure(std::array{&first}, samples, count, position);
        measure(std::array{&second}, samples, count, position);
    }
}

template <size_t N>
void FskCorrelator::measure(const std::array<FskCorrelator*, N>& correlators, const float* samples,
                            int count, int64_t position) {
    for (FskCorrelator* correlator : correlators)
        correlator->m_lastClear = -1;
    // The correlators have taken as many samples, so that their refreshes fall alike.
    const int64_t time = correlators[0]->m_time;
    for (int done = 0; done < count;) {
        // A refresh of the sums ends a stretch, so that the energies after it start from them;
        // so does the ring's end.
        const int untilRefresh = RefreshInterval - int((time + done) % RefreshInterval);
        const int stretch =
            std::min(CorrelationRing::runFrom(position + done, count - done), untilRefresh);
        correlateStretch(correlators, samples + done, done, stretch,
                         CorrelationRing::slot(position + done), stretch == untilRefresh);
        done += stretch;
    }
    for (FskCorrelator* correlator : correlators)
        correlator->keepWindow(count);
}

void FskCorrelator::keepWindow(int count) {
    std::copy(m_mixed.begin() + count, m_mixed.begin() + count + m_window, m_mixed.begin());
    std::copy(m_squares.begin() + count, m_squares.begin() + count + m_window, m_squares.begin());
}

template <size_t N>
void FskCorrelator::correlateStretch(const std::array<FskCorrelator*, N>& correlators,
                                     const float* samples, int from, int count, size_t slot,
                                     bool refreshes) {
    // Each sample is mixed down, and each sum gains it and loses the one a window before it; the
    // four tone sums step together in their vector, the power's beside them. The tones'
    // energies and the clarity follow at once. The sums and the clarity are each a chain from
    // sample to sample, so all of them, and the correlators' chains, run side by side.
    struct Chain {
        const Tones* turns;
        Tones* mixed;
        float* squares;
        int window;
        float clearToneShare;
        Correlation* correlations;
        float* differences;
        uint8_t* clear;
        Tones running;
        float runningPower;
        float clarity;
        int lastClear;
    };
    std::array<Chain, N> chains;
    for (size_t c = 0; c < N; ++c) {
        FskCorrelator& correlator = *correlators[c];
        chains[c] = {correlator.m_turns.data() + correlator.m_time % correlator.m_period,
                     correlator.m_mixed.data() + from,
                     correlator.m_squares.data() + from,
                     correlator.m_window,
                     correlator.m_clearToneShare,
                     correlator.m_ring.correlations.data() + slot,
                     correlator.m_ring.differences.data() + slot,
                     correlator.m_clear.data() + from,
                     correlator.m_running,
                     correlator.m_runningPower,
                     correlator.m_clarity,
                     correlator.m_lastClear};
    }
    auto mix = [](Chain& chain, int i, float sample) {
        const Tones mixed = chain.turns[i] * sample;
        const float square = sample * sample;
        chain.mixed[chain.window + i] = mixed;
        chain.squares[chain.window + i] = square;
        chain.running += mixed - chain.mixed[i];
        chain.runningPower += square - chain.squares[i];
    };
    // The sums as they stand, each tone's energy in them, and whether the two tones hold most
    // of the line's power.
    auto judge = [from](Chain& chain, int i) {
        std::memcpy(static_cast<void*>(&chain.correlations[i]), &chain.running,
                    sizeof chain.running);
        const Tones squares = chain.running * chain.running;
        const float space = squares[int(SpaceRe)] + squares[int(SpaceIm)];
        const float mark = squares[int(MarkRe)] + squares[int(MarkIm)];
        const float difference = mark - space;
        const float both = mark + space;
        chain.correlations[i].difference = difference;
        chain.correlations[i].energy = both;
        chain.differences[i] = difference;
        // The two tones' energy beyond the share of the line's power that clear FSK puts in them.
        const float excess = both - chain.clearToneShare * chain.runningPower;
        chain.clarity += ClaritySmoothing * (excess - chain.clarity);
        chain.clear[i] = chain.clarity > 0;
        chain.lastClear = chain.clarity > 0 ? from + i : chain.lastClear;
    };
    const int unrefreshed = refreshes ? count - 1 : count;
    for (int i = 0; i < unrefreshed; ++i) {
        const float sample = samples[i];
        for (Chain& chain : chains) {
            mix(chain, i, sample);
            judge(chain, i);
        }
    }
    for (size_t c = 0; c < N; ++c) {
        Chain& chain = chains[c];
        FskCorrelator& correlator = *correlators[c];
        correlator.m_time += count;
        if (refreshes) {
            mix(chain, count - 1, samples[count - 1]);
            correlator.refreshSums(from + count - 1);
            chain.running = correlator.m_running;
            chain.runningPower = correlator.m_runningPower;
            judge(chain, count - 1);
        }
        correlator.m_running = chain.running;
        correlator.m_runningPower = chain.runningPower;
        correlator.m_clarity = chain.clarity;
        correlator.m_lastClear = chain.lastClear;
        if (slot == 0)
            correlator.m_ring.differences[CorrelationRing::Size] = correlator.m_ring.differences[0];
    }
}

void FskCorrelator::refreshSums(int last) {
    // Summed afresh over the window ending at sample last of the block, in the order of the
    // samples' places in a ring one window long.
    const int64_t lastTime = m_time - 1;
    Tones total{};
    float power = 0;
    for (int slot = 0; slot < m_window; ++slot) {
        const int back = int(((lastTime - slot) % m_window + m_window) % m_window);
        total += m_mixed[size_t(m_window + last - back)];
        power += m_squares[size_t(m_window + last - back)];
    }
    m_running = total;
    m_runningPower = power;
}

} // namespace lineaudio
