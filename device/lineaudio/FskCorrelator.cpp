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
    , m_power(MaxBlock, 0.0f)
    , m_clear(MaxBlock, 0) {
    for (int n = 0; n < m_period + MaxBlock; ++n) {
        const std::complex<float> space = turnOf(modem.spaceHz, n);
        const std::complex<float> mark = turnOf(modem.markHz, n);
        m_turns.push_back(Tones{space.real(), space.imag(), mark.real(), mark.imag()});
    }
}

void FskCorrelator::correlate(const float* samples, int count, int64_t position) {
    measure(std::array{this}, samples, count, position);
    weighAndJudge(std::array{this}, count, position);
    keepWindow(count);
}

void FskCorrelator::correlateBoth(FskCorrelator& first, FskCorrelator& second, const float* samples,
                                  int count, int64_t position) {
    correlateBothWith(first, second, samples, count, position);
}

// The clones as declared: a function with clones carries them on every declaration. The work
// it calls is inlined into each clone.
[[gnu::target_clones("avx2", "default")]] void
FskCorrelator::correlateBothWith(FskCorrelator& first, FskCorrelator& second, const float* samples,
                                 int count, int64_t position) {
    if (first.m_time == second.m_time) {
        if (first.sumsPowerAs(second))
            measure<2, 1>(std::array{&first, &second}, samples, count, position);
        else
            measure(std::array{&first, &second}, samples, count, position);
    } else {
        measure(std::array{&first}, samples, count, position);
        measure(std::array{&second}, samples, count, position);
    }
    weighAndJudge(std::array{&first, &second}, count, position);
    first.keepWindow(count);
    second.keepWindow(count);
}

bool FskCorrelator::sumsPowerAs(const FskCorrelator& other) const {
    // Compared bit for bit: the sums are to come out the same to the last bit.
    return m_window == other.m_window &&
           std::memcmp(&m_runningPower, &other.m_runningPower, sizeof m_runningPower) == 0 &&
           std::memcmp(m_squares.data(), other.m_squares.data(),
                       size_t(m_window) * sizeof(float)) == 0;
}

void FskCorrelator::takePowerOf(const FskCorrelator& other, int from, int count) {
    std::copy_n(other.m_squares.begin() + m_window + from, count,
                m_squares.begin() + m_window + from);
    std::copy_n(other.m_power.begin() + from, count, m_power.begin() + from);
    m_runningPower = other.m_runningPower;
}

template <size_t N, size_t Powers>
void FskCorrelator::measure(const std::array<FskCorrelator*, N>& correlators, const float* samples,
                            int count, int64_t position) {
    // The correlators have taken as many samples, so that their refreshes fall alike.
    const int64_t time = correlators[0]->m_time;
    for (int done = 0; done < count;) {
        // A refresh of the sums ends a stretch, so that the energies after it start from them;
        // so does the ring's end.
        const int untilRefresh = RefreshInterval - int((time + done) % RefreshInterval);
        const int stretch =
            std::min(CorrelationRing::runFrom(position + done, count - done), untilRefresh);
        const size_t slot = CorrelationRing::slot(position + done);
        mixAndSum<N, Powers>(correlators, samples + done, done, stretch, slot);
        for (size_t c = Powers; c < N; ++c)
            correlators[c]->takePowerOf(*correlators[0], done, stretch);
        for (FskCorrelator* correlator : correlators) {
            correlator->m_time += stretch;
            if (stretch == untilRefresh)
                correlator->refreshSums(done + stretch - 1, slot + size_t(stretch) - 1);
        }
        done += stretch;
    }
}

void FskCorrelator::keepWindow(int count) {
    std::copy(m_mixed.begin() + count, m_mixed.begin() + count + m_window, m_mixed.begin());
    std::copy(m_squares.begin() + count, m_squares.begin() + count + m_window, m_squares.begin());
}

template <size_t N, size_t Powers>
void FskCorrelator::mixAndSum(const std::array<FskCorrelator*, N>& correlators,
                              const float* samples, int from, int count, size_t slot) {
    // Each sample is mixed down, and each sum gains it and loses the one a window before it; the
    // four tone sums step together in their vector, the power's beside them. Every sum is a
    // chain from sample to sample, so the correlators' chains run side by side. Only the first
    // Powers correlators sum the power.
    struct Lane {
        const Tones* turns;
        Tones* mixed;
        float* squares;
        int window;
        Correlation* correlations;
        float* power;
        Tones running;
        float runningPower;
    };
    std::array<Lane, N> lanes;
    for (size_t c = 0; c < N; ++c) {
        FskCorrelator& correlator = *correlators[c];
        lanes[c] = {correlator.m_turns.data() + correlator.m_time % correlator.m_period,
                    correlator.m_mixed.data() + from,
                    correlator.m_squares.data() + from,
                    correlator.m_window,
                    correlator.m_ring.correlations.data() + slot,
                    correlator.m_power.data() + from,
                    correlator.m_running,
                    correlator.m_runningPower};
    }
    for (int i = 0; i < count; ++i) {
        const float sample = samples[i];
        for (Lane& lane : lanes) {
            const Tones mixed = lane.turns[i] * sample;
            lane.mixed[lane.window + i] = mixed;
            lane.running += mixed - lane.mixed[i];
            std::memcpy(static_cast<void*>(&lane.correlations[i]), &lane.running,
                        sizeof lane.running);
        }
        for (size_t c = 0; c < Powers; ++c) {
            Lane& lane = lanes[c];
            const float square = sample * sample;
            lane.squares[lane.window + i] = square;
            lane.runningPower += square - lane.squares[i];
            lane.power[i] = lane.runningPower;
        }
    }
    for (size_t c = 0; c < N; ++c)
        correlators[c]->m_running = lanes[c].running;
    for (size_t c = 0; c < Powers; ++c)
        correlators[c]->m_runningPower = lanes[c].runningPower;
}

void FskCorrelator::refreshSums(int last, size_t slot) {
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
    std::memcpy(static_cast<void*>(&m_ring.correlations[slot]), &total, sizeof total);
    m_power[size_t(last)] = power;
}

FskCorrelator::Tones FskCorrelator::weighFour(Correlation* correlations, const float* powers,
                                              float* differences) const {
    // The four samples' squared sums turned so that each lane holds one sample's: every energy
    // is then one vector operation for the four.
    std::array<Tones, 4> q;
    for (size_t k = 0; k < 4; ++k) {
        Tones sums;
        std::memcpy(&sums, &correlations[k], sizeof sums);
        q[k] = sums * sums;
    }
    const Tones spaces01 =
        __builtin_shufflevector(q[0], q[1], SpaceRe, SpaceIm, 4 + SpaceRe, 4 + SpaceIm);
    const Tones spaces23 =
        __builtin_shufflevector(q[2], q[3], SpaceRe, SpaceIm, 4 + SpaceRe, 4 + SpaceIm);
    const Tones marks01 =
        __builtin_shufflevector(q[0], q[1], MarkRe, MarkIm, 4 + MarkRe, 4 + MarkIm);
    const Tones marks23 =
        __builtin_shufflevector(q[2], q[3], MarkRe, MarkIm, 4 + MarkRe, 4 + MarkIm);
    const Tones space = __builtin_shufflevector(spaces01, spaces23, 0, 2, 4, 6) +
                        __builtin_shufflevector(spaces01, spaces23, 1, 3, 5, 7);
    const Tones mark = __builtin_shufflevector(marks01, marks23, 0, 2, 4, 6) +
                       __builtin_shufflevector(marks01, marks23, 1, 3, 5, 7);
    Tones power;
    std::memcpy(&power, powers, sizeof power);
    const Tones both = mark + space;
    const Tones difference = mark - space;
    std::memcpy(differences, &difference, sizeof difference);
    // Each sample's difference and energy lie side by side in its correlation.
    const Tones pairs01 = __builtin_shufflevector(difference, both, 0, 4, 1, 5);
    const Tones pairs23 = __builtin_shufflevector(difference, both, 2, 6, 3, 7);
    std::array<float, 8> pairs;
    std::memcpy(pairs.data(), &pairs01, sizeof pairs01);
    std::memcpy(pairs.data() + 4, &pairs23, sizeof pairs23);
    for (size_t k = 0; k < 4; ++k)
        std::memcpy(&correlations[k].difference, pairs.data() + 2 * k, 2 * sizeof(float));
    // The two tones' energy beyond the share of the line's power that clear FSK puts in them.
    return both - m_clearToneShare * power;
}

template <size_t N>
void FskCorrelator::weighAndJudge(const std::array<FskCorrelator*, N>& correlators, int count,
                                  int64_t position) {
    // Four samples are weighed side by side while the clarities, each a chain from sample to
    // sample, step over the four before them: the one fills the time the other waits.
    std::array<float, N> clarity;
    std::array<int, N> lastClear;
    // The flags are bytes, which the compiler must assume may overwrite anything: the
    // correlators' arrays are found once, not after each flag.
    std::array<uint8_t*, N> clear;
    std::array<Correlation*, N> correlations;
    std::array<float*, N> differences;
    std::array<const float*, N> powers;
    for (size_t c = 0; c < N; ++c) {
        clarity[c] = correlators[c]->m_clarity;
        lastClear[c] = -1;
        clear[c] = correlators[c]->m_clear.data();
        correlations[c] = correlators[c]->m_ring.correlations.data();
        differences[c] = correlators[c]->m_ring.differences.data();
        powers[c] = correlators[c]->m_power.data();
    }
    const std::array<FskCorrelator*, N> weighers = correlators;
    auto judge = [&](const std::array<Tones, N>& excess, int from, int samples) {
        for (int k = 0; k < samples; ++k) {
            for (size_t c = 0; c < N; ++c) {
                clarity[c] += ClaritySmoothing * (excess[c][k] - clarity[c]);
                clear[c][from + k] = clarity[c] > 0;
                lastClear[c] = clarity[c] > 0 ? from + k : lastClear[c];
            }
        }
    };
    for (int done = 0; done < count;) {
        const int run = CorrelationRing::runFrom(position + done, count - done);
        const size_t slot = CorrelationRing::slot(position + done);
        const int whole = run - run % 4;
        std::array<Tones, N> excess;
        for (int i = 0; i < whole; i += 4) {
            for (size_t c = 0; c < N; ++c)
                excess[c] = weighers[c]->weighFour(correlations[c] + slot + i, powers[c] + done + i,
                                                   differences[c] + slot + i);
            judge(excess, done + i, 4);
        }
        // The last few of the ring's stretch on their own, so that nothing past it is written.
        if (const int rest = run - whole; rest > 0) {
            for (size_t c = 0; c < N; ++c) {
                Correlation* tailCorrelations = correlations[c] + slot + whole;
                float* tailDifferences = differences[c] + slot + whole;
                std::array<Correlation, 4> lastCorrelations{};
                std::array<float, 4> lastPowers{};
                std::array<float, 4> lastDifferences;
                std::copy_n(tailCorrelations, rest, lastCorrelations.begin());
                std::copy_n(powers[c] + done + whole, rest, lastPowers.begin());
                excess[c] = weighers[c]->weighFour(lastCorrelations.data(), lastPowers.data(),
                                                   lastDifferences.data());
                std::copy_n(lastCorrelations.begin(), rest, tailCorrelations);
                std::copy_n(lastDifferences.begin(), rest, tailDifferences);
            }
            judge(excess, done + whole, rest);
        }
        if (slot == 0)
            for (size_t c = 0; c < N; ++c)
                differences[c][CorrelationRing::Size] = differences[c][0];
        done += run;
    }
    for (size_t c = 0; c < N; ++c) {
        correlators[c]->m_clarity = clarity[c];
        correlators[c]->m_lastClear = lastClear[c];
    }
}

} // namespace lineaudio
