#pragma once

#include "device/lineaudio/FskModem.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lineaudio {

// The front end of an FSK receiver, a block of samples at a time: the line mixed down at the
// modem's space and mark tones and summed over the last bit's length, each tone's energy in its
// sum, and whether the tones hold most of the line's power (clear FSK). Every stage is a plain
// loop over the block, so that the compiler vectorises the mixers and the energies; only the
// running sums and the clarity carry from sample to sample.
class FskCorrelator {
public:
    // The most samples one call takes.
    static constexpr int MaxBlock = 256;

    // window: the sums' length in samples, about one bit.
    FskCorrelator(const FskModem& modem, int window);

    // Correlates count samples (at most MaxBlock); the outputs below hold until the next call.
    void correlate(const float* samples, int count);

    // Per sample of the block: each tone's sum over the window ending there, its energy, and
    // whether the line carried clear FSK.
    float spaceRe(int i) const { return m_sums[SpaceRe][i]; }
    float spaceIm(int i) const { return m_sums[SpaceIm][i]; }
    float markRe(int i) const { return m_sums[MarkRe][i]; }
    float markIm(int i) const { return m_sums[MarkIm][i]; }
    float spaceEnergy(int i) const { return m_spaceEnergy[i]; }
    float markEnergy(int i) const { return m_markEnergy[i]; }
    // The mark tone's energy less the space tone's, and the two together.
    const float* differences() const { return m_difference.data(); }
    float energy(int i) const { return m_energy[i]; }
    const uint8_t* clearness() const { return m_clear.data(); }
    bool clear(int i) const { return m_clear[i]; }
    // The block's last sample that carried clear FSK, -1 where none did.
    int lastClear() const { return m_lastClear; }

private:
    enum Channel { SpaceRe, SpaceIm, MarkRe, MarkIm, Power, Channels };

    // A stretch of the block from sample from on, with no refresh of the sums inside it.
    void mix(const float* samples, int from, int count);
    void sum(int from, int count);
    // The sums rebuilt from the window that ends at the block's sample last.
    void refreshSums(int last);
    void weigh(int count);
    void judgeClarity(int count);

    int m_window;
    int m_spacePeriod;
    int m_markPeriod;
    // One period of each mixer's oscillator, and then as much again as a block needs, so that a
    // block reads it from its phase on without wrapping.
    std::vector<float> m_spaceCos;
    std::vector<float> m_spaceSin;
    std::vector<float> m_markCos;
    std::vector<float> m_markSin;
    int64_t m_time = 0; // samples correlated so far
    float m_clearToneShare;
    float m_clarity = 0; // above 0 while the tones hold most of the line's power
    std::array<float, Channels> m_running{};
    // Per channel, the window's last samples before the block and then the block's own.
    std::array<std::vector<float>, Channels> m_mixed;
    std::array<std::vector<float>, Channels> m_sums;
    std::vector<float> m_spaceEnergy;
    std::vector<float> m_markEnergy;
    std::vector<float> m_difference;
    std::vector<float> m_energy;
    std::vector<float> m_clarityInput;
    std::vector<uint8_t> m_clear;
    int m_lastClear = -1;
};

} // namespace lineaudio
