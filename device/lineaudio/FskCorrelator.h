#pragma once

#include "device/lineaudio/CorrelationRing.h"
#include "device/lineaudio/FskModem.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lineaudio {

// The front end of an FSK receiver, a block of samples at a time: the line mixed down at the
// modem's space and mark tones and summed over the last bit's length, each tone's energy in its
// sum, and whether the tones hold most of the line's power (clear FSK). The two tones' real and
// imaginary parts travel together in the four lanes of one vector, so that their mixers and
// running sums are one vector operation a sample; only the running sums and the clarity carry
// from sample to sample.
class FskCorrelator {
public:
    // The most samples one call takes.
    static constexpr int MaxBlock = 256;
    static_assert(CorrelationRing::Size >= MaxBlock + CorrelationRing::Reach);

    // window: the sums' length in samples, about one bit.
    FskCorrelator(const FskModem& modem, int window);

    // Correlates count samples (at most MaxBlock), which lie from position on in the line's
    // stream, into the ring; the clearness below holds until the next call.
    void correlate(const float* samples, int count, int64_t position);
    // The same for two correlators on the same samples, whose clarities, each a chain from
    // sample to sample, are then judged side by side.
    static void correlateBoth(FskCorrelator& first, FskCorrelator& second, const float* samples,
                              int count, int64_t position);

    // Per sample, by its place in the stream: each tone's sum over the window ending there,
    // their energies, and the mark tone's energy less the space tone's on its own.
    const CorrelationRing& ring() const { return m_ring; }
    // The bit clock weighs the tones in it.
    CorrelationRing& ring() { return m_ring; }
    // Per sample of the block: whether the line carried clear FSK (1) or not (0).
    const uint8_t* clearness() const { return m_clear.data(); }
    bool clear(int i) const { return m_clear[size_t(i)]; }
    // The block's last sample that carried clear FSK, -1 where none did.
    int lastClear() const { return m_lastClear; }

private:
    // The lanes of a tone vector.
    enum Lane { SpaceRe, SpaceIm, MarkRe, MarkIm };
    using Tones = float __attribute__((vector_size(16)));

    // correlateBoth's work, called only from this class's own file: AVX2's three-operand forms
    // save the copies of registers that the vector operations take, and enable no FMA, so that
    // every operation stays the same. The pieces below that are always inlined go into each
    // clone as its own code; weighFour's inlining also keeps the clarities and the tones in
    // registers across it.
    [[gnu::target_clones("avx2", "default")]] static void
    correlateBothWith(FskCorrelator& first, FskCorrelator& second, const float* samples, int count,
                      int64_t position);
    // Whether the line's power over the window sums the same in both, to the last bit, for
    // the same samples: the same window over the same squares.
    bool sumsPowerAs(const FskCorrelator& other) const;
    // The line's power as the other summed it, over count samples of the block from from on.
    void takePowerOf(const FskCorrelator& other, int from, int count);
    // The sums, for correlators that have taken as many samples. Only the first Powers sum the
    // line's power; the others, which sum it alike, take it from the first.
    template <size_t N, size_t Powers = N>
    [[gnu::always_inline]] inline static void
    measure(const std::array<FskCorrelator*, N>& correlators, const float* samples, int count,
            int64_t position);
    // A stretch of the block from sample from on, with no refresh of the sums inside it and
    // no wrap of the ring, whose outputs begin at the ring's slot.
    template <size_t N, size_t Powers>
    [[gnu::always_inline]] inline static void
    mixAndSum(const std::array<FskCorrelator*, N>& correlators, const float* samples, int from,
              int count, size_t slot);
    // The sums rebuilt from the window that ends at the block's sample last, at the ring's slot.
    void refreshSums(int last, size_t slot);
    // The energies of four outputs from their sums and the line's power over each, and the two
    // tones' energy beyond the share of that power which clear FSK puts in them, a lane each.
    [[gnu::always_inline]] inline Tones weighFour(Correlation* correlations, const float* powers,
                                                  float* differences) const;
    // The block's energies and, beside them, whether the line carried clear FSK.
    template <size_t N>
    [[gnu::always_inline]] inline static void
    weighAndJudge(const std::array<FskCorrelator*, N>& correlators, int count, int64_t position);
    // The window's last samples move to the front for the next block.
    void keepWindow(int count);

    int m_window;
    // After this many samples both mixers' oscillators repeat.
    int m_period;
    // The two oscillators side by side over that period, and then as much again as a block
    // needs, so that a block reads them from its phase on without wrapping.
    std::vector<Tones> m_turns;
    int64_t m_time = 0; // samples correlated so far
    float m_clearToneShare;
    float m_clarity = 0; // above 0 while the tones hold most of the line's power
    Tones m_running{};
    float m_runningPower = 0;
    // The window's last samples before the block and then the block's own: mixed down, and
    // squared for the line's power.
    std::vector<Tones> m_mixed;
    std::vector<float> m_squares;
    CorrelationRing m_ring;
    std::vector<float> m_power;
    std::vector<uint8_t> m_clear;
    int m_lastClear = -1;
};

} // namespace lineaudio
