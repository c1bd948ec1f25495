#include "device/lineaudio/FskCorrelator.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>

namespace lineaudio {

namespace {

// The share of the line's power that the two tones must hold for the signal to count as clear
// FSK: about 1.1 for a clean burst, 1.0 at 6 dB SNR, 0.56 for white noise, less for ringing.
constexpr float ClearToneShare = 0.75f;
// Whether the line is clear FSK is judged over some 30 samples, not sample by sample.
constexpr float ClaritySmoothing = 1.0f / 32;
// The running sums are rebuilt from the window this often, so rounding cannot pile up.
constexpr int RefreshInterval = 4096;

// One period of the oscillator e^(-j 2 pi f n / rate), and a block's length more.
void makeOscillator(int frequencyHz, int period, std::vector<float>& cosines,
                    std::vector<float>& sines) {
    for (int n = 0; n < period + FskCorrelator::MaxBlock; ++n) {
        const std::complex<float> turn = std::polar(
            1.0f, float(-2 * std::numbers::pi * frequencyHz * (n % period) / double(SampleRate)));
        cosines.push_back(turn.real());
        sines.push_back(turn.imag());
    }
}

// The loops below take their arrays as restrict parameters, so that the compiler vectorises them
// without checking at run time whether they overlap.
void mixDown(const float* __restrict samples, const float* __restrict cosines,
             const float* __restrict sines, float* __restrict re, float* __restrict im, int count) {
    for (int i = 0; i < count; ++i) {
        re[i] = cosines[i] * samples[i];
        im[i] = sines[i] * samples[i];
    }
}

void square(const float* __restrict samples, float* __restrict squares, int count) {
    for (int i = 0; i < count; ++i)
        squares[i] = samples[i] * samples[i];
}

void energies(const float* __restrict re, const float* __restrict im, float* __restrict energy,
              int count) {
    for (int i = 0; i < count; ++i)
        energy[i] = re[i] * re[i] + im[i] * im[i];
}

void differenceAndSum(const float* __restrict mark, const float* __restrict space,
                      float* __restrict difference, float* __restrict sum, int count) {
    for (int i = 0; i < count; ++i) {
        difference[i] = mark[i] - space[i];
        sum[i] = mark[i] + space[i];
    }
}

// The two tones' energy beyond the share of the line's power that clear FSK puts in them.
void toneExcess(const float* __restrict mark, const float* __restrict space,
                const float* __restrict power, float share, float* __restrict excess, int count) {
    for (int i = 0; i < count; ++i)
        excess[i] = mark[i] + space[i] - share * power[i];
}

int periodOf(int frequencyHz) {
    return SampleRate / std::gcd(SampleRate, frequencyHz);
}

} // namespace

FskCorrelator::FskCorrelator(const FskModem& modem, int window)
    : m_window(window)
    , m_spacePeriod(periodOf(modem.spaceHz))
    , m_markPeriod(periodOf(modem.markHz))
    // A tone alone puts window/2 times the window's power into its correlator; white noise puts
    // in its power once, into each.
    , m_clearToneShare(ClearToneShare * float(window) / 2) {
    makeOscillator(modem.spaceHz, m_spacePeriod, m_spaceCos, m_spaceSin);
    makeOscillator(modem.markHz, m_markPeriod, m_markCos, m_markSin);
    for (std::vector<float>& mixed : m_mixed)
        mixed.assign(window + MaxBlock, 0.0f);
    for (std::vector<float>& sums : m_sums)
        sums.assign(MaxBlock, 0.0f);
    m_spaceEnergy.assign(MaxBlock, 0.0f);
    m_markEnergy.assign(MaxBlock, 0.0f);
    m_difference.assign(MaxBlock, 0.0f);
    m_energy.assign(MaxBlock, 0.0f);
    m_clarityInput.assign(MaxBlock, 0.0f);
    m_clear.assign(MaxBlock, 0);
}

void FskCorrelator::correlate(const float* samples, int count) {
    for (int done = 0; done < count;) {
        // A refresh of the sums ends a stretch, so that the energies after it start from them.
        const int untilRefresh = RefreshInterval - int(m_time % RefreshInterval);
        const int stretch = std::min(count - done, untilRefresh);
        mix(samples + done, done, stretch);
        sum(done, stretch);
        m_time += stretch;
        if (stretch == untilRefresh)
            refreshSums(done + stretch - 1);
        done += stretch;
    }
    weigh(count);
    judgeClarity(count);
    // The window's last samples move to the front for the next block.
    for (std::vector<float>& mixed : m_mixed)
        std::copy(mixed.begin() + count, mixed.begin() + count + m_window, mixed.begin());
}

void FskCorrelator::mix(const float* samples, int from, int count) {
    const int64_t spacePhase = m_time % m_spacePeriod;
    const int64_t markPhase = m_time % m_markPeriod;
    const int at = m_window + from;
    mixDown(samples, m_spaceCos.data() + spacePhase, m_spaceSin.data() + spacePhase,
            m_mixed[SpaceRe].data() + at, m_mixed[SpaceIm].data() + at, count);
    mixDown(samples, m_markCos.data() + markPhase, m_markSin.data() + markPhase,
            m_mixed[MarkRe].data() + at, m_mixed[MarkIm].data() + at, count);
    square(samples, m_mixed[Power].data() + at, count);
}

void FskCorrelator::sum(int from, int count) {
    // Each sum gains the newest sample and loses the one a window before it. The five chains
    // step together, so that each one's additions wait on its own last only.
    std::array<const float*, Channels> newest;
    std::array<const float*, Channels> oldest;
    std::array<float*, Channels> sums;
    for (int c = 0; c < Channels; ++c) {
        newest[c] = m_mixed[c].data() + m_window + from;
        oldest[c] = m_mixed[c].data() + from;
        sums[c] = m_sums[c].data() + from;
    }
    std::array<float, Channels> running = m_running;
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < Channels; ++c) {
            running[c] += newest[c][i] - oldest[c][i];
            sums[c][i] = running[c];
        }
    }
    m_running = running;
}

void FskCorrelator::refreshSums(int last) {
    // Summed afresh over the window ending at sample last of the block, in the order of the
    // samples' places in a ring one window long.
    const int64_t lastTime = m_time - 1;
    for (int c = 0; c < Channels; ++c) {
        float total = 0;
        for (int slot = 0; slot < m_window; ++slot) {
            const int back = int(((lastTime - slot) % m_window + m_window) % m_window);
            total += m_mixed[c][size_t(m_window + last - back)];
        }
        m_running[c] = total;
        m_sums[c][size_t(last)] = total;
    }
}

void FskCorrelator::weigh(int count) {
    energies(m_sums[SpaceRe].data(), m_sums[SpaceIm].data(), m_spaceEnergy.data(), count);
    energies(m_sums[MarkRe].data(), m_sums[MarkIm].data(), m_markEnergy.data(), count);
    differenceAndSum(m_markEnergy.data(), m_spaceEnergy.data(), m_difference.data(),
                     m_energy.data(), count);
    toneExcess(m_markEnergy.data(), m_spaceEnergy.data(), m_sums[Power].data(), m_clearToneShare,
               m_clarityInput.data(), count);
}

void FskCorrelator::judgeClarity(int count) {
    float clarity = m_clarity;
    int lastClear = -1;
    for (int i = 0; i < count; ++i) {
        clarity += ClaritySmoothing * (m_clarityInput[i] - clarity);
        m_clear[i] = clarity > 0;
        lastClear = clarity > 0 ? i : lastClear;
    }
    m_clarity = clarity;
    m_lastClear = lastClear;
}

} // namespace lineaudio
