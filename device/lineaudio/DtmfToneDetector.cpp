#include "device/lineaudio/DtmfToneDetector.h"

#include "device/lineaudio/ClipStandard.h"
#include "device/lineaudio/Correlation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace lineaudio {

namespace {

constexpr std::array<double, 8> ToneHz = {697, 770, 852, 941, 1209, 1336, 1477, 1633};
constexpr const char* Keys[4] = {"123A", "456B", "789C", "*0#D"};

// A tone's mean power at a level in dBm0; 0 dBm0 lies 3.14 dB below a full-scale sine.
constexpr double FullScaleSinePower = 32767.0 * 32767.0 / 2;
double tonePower(double dbm0) {
    return FullScaleSinePower * std::pow(10, (dbm0 - 3.14) / 10);
}

// Each tone of a key may be this weak (the weakest lines still carry -45 dBm0).
const float MinToneEnergy = float(tonePower(-52) * DtmfToneDetector::WindowSamples);
// A half window weaker than one tone at that level holds no key: its correlators are not run.
const float HopGateEnergy = float(tonePower(-52) * DtmfToneDetector::HopSamples);
// Twist: either tone of a key may lie 8 dB below the other, and a little more.
const float MaxTwist = float(std::pow(10, 1.0));
// The key's tone stands 6 dB above the others of its group, which catch some of its energy
// and of the other group's tones through the window's side lobes.
const float GroupMargin = float(std::pow(10, 0.6));
// The two tones carry a good part of the window's energy, as a key does even under noise as
// strong as itself; speech and noise spread theirs over the band.
constexpr float MinToneShare = 0.4f;
// A sender keeps each frequency within 1.5 %; beyond 3.5 % it is no DTMF tone.
constexpr double MaxDeviation = 0.026;
// A break shorter than about 20 ms inside a tone does not end it.
constexpr int MaxMissedWindows = 3;
// Two windows (about 13 ms) are the least that is reported; how long a tone must be to count
// is for the message's rhythm to judge.
constexpr int MinWindows = 2;

// The correlators: each tone's complex exponential over one half window, sample by sample. A
// group's four tones lie side by side, their real parts and then their imaginary parts, so that
// the group's eight sums run in the lanes of one vector; and the rotation that undoes the turn a
// tone of exactly that frequency makes over one half window.
struct Correlators {
    using GroupSample = std::array<float, 8>;
    using Group = std::array<GroupSample, DtmfToneDetector::HopSamples>;
    std::array<Group, 2> groups;
    std::array<std::complex<float>, 8> hopUnturn;
    Correlators() {
        for (size_t t = 0; t < ToneHz.size(); ++t) {
            const double omega = 2 * std::numbers::pi * ToneHz[t] / SampleRate;
            Group& group = groups[t / 4];
            for (size_t n = 0; n < group.size(); ++n) {
                const std::complex<float> exponential = std::polar(1.0f, float(-omega * double(n)));
                group[n][t % 4] = exponential.real();
                group[n][t % 4 + 4] = exponential.imag();
            }
            hopUnturn[t] = std::polar(1.0f, float(-omega * DtmfToneDetector::HopSamples));
        }
    }
};

const Correlators& correlators() {
    static const Correlators instance;
    return instance;
}

// The strongest tone of a group and whether it stands out of the group.
struct GroupPeak {
    int tone = 0;
    float energy = 0;
    bool clear = false;
};

GroupPeak peakOf(const std::array<float, 8>& energy, int first) {
    GroupPeak peak;
    peak.tone = first;
    float second = 0;
    for (int t = first; t < first + 4; ++t) {
        if (energy[t] > energy[peak.tone])
            peak.tone = t;
    }
    for (int t = first; t < first + 4; ++t) {
        if (t != peak.tone)
            second = std::max(second, energy[t]);
    }
    peak.energy = energy[peak.tone];
    peak.clear = peak.energy > second * GroupMargin;
    return peak;
}

// How far a tone ran from its nominal frequency, as a fraction, from its turn per half window.
double deviation(int tone, std::complex<float> turn) {
    const double excess = std::arg(turn * correlators().hopUnturn[tone]);
    return excess * SampleRate / (2 * std::numbers::pi * DtmfToneDetector::HopSamples) /
           ToneHz[size_t(tone)];
}

// The correlators of one group's four tones over a half window, into tones; and the half
// window's energy. The group's eight sums run in the lanes of vectors as wide as the processor
// has; the body is inlined into each version, so that it is compiled for that processor. Each
// sum is a chain from sample to sample, so the energy's sum of squares runs beside the
// correlators' at no cost.
template <typename Vector>
[[gnu::always_inline]] inline float
correlateGroupIn(const std::array<float, DtmfToneDetector::HopSamples>& samples,
                 const Correlators::Group& group, std::complex<float>* tones) {
    constexpr size_t Lanes = sizeof(Vector) / sizeof(float);
    constexpr size_t Vectors = sizeof(Correlators::GroupSample) / sizeof(Vector);
    // A plain array: std::array would drop the vector's attribute from its element type.
    Vector sums[Vectors] = {};
    float energy = 0;
    const Correlators::GroupSample* exponentials = group.data();
    // Three passes of seventeen samples: the loop's own count and branch all but vanish.
#pragma GCC unroll 17
    for (const float sample : samples) {
        for (size_t v = 0; v < Vectors; ++v) {
            Vector exponential;
            std::memcpy(&exponential, exponentials->data() + v * Lanes, sizeof exponential);
            sums[v] += sample * exponential;
        }
        energy += sample * sample;
        ++exponentials;
    }
    Correlators::GroupSample parts;
    std::memcpy(parts.data(), sums, sizeof parts);
    for (size_t t = 0; t < 4; ++t)
        tones[t] = {parts[t], parts[t + 4]};
    return energy;
}

using Four = float __attribute__((vector_size(16)));
using Eight = float __attribute__((vector_size(32)));

// Where the processor has no vector of eight floats, one would live in memory from sample to
// sample, so the plain version keeps two of four.
float correlateGroupPlainly(const std::array<float, DtmfToneDetector::HopSamples>& samples,
                            const Correlators::Group& group, std::complex<float>* tones) {
    return correlateGroupIn<Four>(samples, group, tones);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] float
correlateGroupWide(const std::array<float, DtmfToneDetector::HopSamples>& samples,
                   const Correlators::Group& group, std::complex<float>* tones) {
    return correlateGroupIn<Eight>(samples, group, tones);
}
#endif

float correlateGroup(const std::array<float, DtmfToneDetector::HopSamples>& samples,
                     const Correlators::Group& group, std::complex<float>* tones) {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return correlateGroupWide(samples, group, tones);
#endif
    return correlateGroupPlainly(samples, group, tones);
}

} // namespace

DtmfToneDetector::DtmfToneDetector(ToneSink sink)
    : m_sink(std::move(sink)) {}

void DtmfToneDetector::process(const float* samples, int count, int64_t position) {
    for (int done = 0; done < count;) {
        if (m_filled == 0)
            m_hopStart = position + done;
        const int take = std::min(count - done, HopSamples - m_filled);
        std::copy_n(samples + done, take, m_hop.begin() + m_filled);
        m_filled += take;
        done += take;
        if (m_filled == HopSamples) {
            analyseHop();
            m_filled = 0;
        }
    }
}

void DtmfToneDetector::phaseGroup(const Spectrum& hop, int group, Spectrum& window) const {
    // The window is the last half and this one, phased as one correlation.
    const Correlators& c = correlators();
    for (size_t t = size_t(group) * GroupTones; t < size_t(group + 1) * GroupTones; ++t)
        window[t] = m_previousHop[t] + times(c.hopUnturn[t], hop[t]);
}

void DtmfToneDetector::analyseHop() {
    // The low group's correlators are kept only where the half window is loud enough to hold
    // a key.
    Spectrum hop{};
    const Correlators& c = correlators();
    const float energy = correlateGroup(m_hop, c.groups[0], hop.data());
    const bool loud = energy >= HopGateEnergy;
    if (!loud)
        hop = Spectrum{};
    const float windowEnergy = energy + m_previousHopEnergy;
    Spectrum window{};
    phaseGroup(hop, 0, window);
    // The high group's correlators run only where the low group could hold a key's tone.
    Key key;
    bool highDone = false;
    std::array<float, 8> toneEnergy{};
    if (lowGroupMayHoldKey(window, windowEnergy, toneEnergy)) {
        if (m_previousHighPending)
            correlateGroup(m_previousSamples, c.groups[1], m_previousHop.data() + 4);
        if (loud)
            correlateGroup(m_hop, c.groups[1], hop.data() + 4);
        highDone = true;
        phaseGroup(hop, 1, window);
        weighGroup(window, 1, toneEnergy);
        key = keyInWindow(toneEnergy, windowEnergy);
    }
    // With no key in the window and none sounding there is nothing to follow.
    if (key.key != 0 || m_key.key != 0)
        follow(key, window, m_hopStart);
    m_previousHighPending = loud && !highDone;
    if (m_previousHighPending)
        m_previousSamples = m_hop;
    m_previousHop = hop;
    m_previousHopEnergy = energy;
    m_previousWindow = window;
    m_previousKey = key.key;
}

void DtmfToneDetector::weighGroup(const Spectrum& window, int group, std::array<float, 8>& energy) {
    // A tone of amplitude a correlates to a * WindowSamples / 2; its energy is a^2 * N / 2.
    for (size_t t = size_t(group) * GroupTones; t < size_t(group + 1) * GroupTones; ++t)
        energy[t] = std::norm(window[t]) * 2 / WindowSamples;
}

bool DtmfToneDetector::lowGroupMayHoldKey(const Spectrum& window, float windowEnergy,
                                          std::array<float, 8>& energy) {
    if (windowEnergy < 2 * MinToneEnergy)
        return false;
    weighGroup(window, 0, energy);
    const GroupPeak low = peakOf(energy, 0);
    // The high tone is at most MaxTwist times the low one: together they must still hold their
    // share of the window's energy.
    return low.clear && low.energy >= MinToneEnergy &&
           low.energy + low.energy * MaxTwist >= MinToneShare * windowEnergy;
}

DtmfToneDetector::Key DtmfToneDetector::keyInWindow(const std::array<float, 8>& energy,
                                                    float windowEnergy) {
    const GroupPeak low = peakOf(energy, 0);
    const GroupPeak high = peakOf(energy, 4);
    if (!low.clear || !high.clear || low.energy < MinToneEnergy || high.energy < MinToneEnergy)
        return {};
    if (low.energy > high.energy * MaxTwist || high.energy > low.energy * MaxTwist)
        return {};
    if (low.energy + high.energy < MinToneShare * windowEnergy)
        return {};
    return {Keys[low.tone][high.tone - 4], low.tone, high.tone};
}

void DtmfToneDetector::follow(const Key& key, const Spectrum& window, int64_t centre) {
    if (key.key != 0 && key.key == m_key.key) {
        if (m_previousKey == key.key) {
            const auto low = size_t(key.lowTone);
            const auto high = size_t(key.highTone);
            m_lowTurn += window[low] * std::conj(m_previousWindow[low]);
            m_highTurn += window[high] * std::conj(m_previousWindow[high]);
            ++m_turns;
        }
        m_lastCentre = centre;
        m_missedWindows = 0;
        return;
    }
    if (key.key == 0 && m_key.key != 0 && ++m_missedWindows <= MaxMissedWindows)
        return;
    endTone();
    if (key.key == 0)
        return;
    m_key = key;
    m_firstCentre = centre;
    m_lastCentre = centre;
    m_missedWindows = 0;
    m_lowTurn = {};
    m_highTurn = {};
    m_turns = 0;
}

void DtmfToneDetector::endTone() {
    const Key key = std::exchange(m_key, Key{});
    if (key.key == 0 || (m_lastCentre - m_firstCentre) / HopSamples + 1 < MinWindows)
        return;
    // A tone whose frequencies could not be measured is not taken for a key.
    if (m_turns == 0 || std::abs(deviation(key.lowTone, m_lowTurn)) > MaxDeviation ||
        std::abs(deviation(key.highTone, m_highTurn)) > MaxDeviation)
        return;
    m_sink({key.key, m_firstCentre - HopSamples / 2, m_lastCentre + HopSamples / 2});
}

} // namespace lineaudio
