#include "device/lineaudio/SequenceLanes.h"

#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// The lanes pass between functions of this file alone, all of them inlined: no call between
// code built for different vector widths ever hands them over.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace lineaudio::sequencelanes {

namespace {

constexpr int CharacterBits = 10;

template <int Count>
struct LaneTypes {
    using Floats [[gnu::vector_size(Count * sizeof(float))]] = float;
    using Flags [[gnu::vector_size(Count * sizeof(int))]] = int;
};

// Every lane x, with the sign of a zero kept (0 + x would lose it).
template <class Floats>
[[gnu::always_inline]] inline Floats everyLane(float x) {
    Floats lanes;
    for (size_t i = 0; i < sizeof(Floats) / sizeof(float); ++i)
        lanes[i] = x;
    return lanes;
}

// Each lane's square root, correctly rounded as std::sqrt's, without the check on its argument
// that keeps the compiler from taking four at a time.
template <class Floats>
[[gnu::always_inline]] inline Floats squareRoot(Floats x) {
#if defined(__SSE__)
    constexpr size_t Parts = sizeof(Floats) / sizeof(__m128);
    __m128 parts[Parts];
    std::memcpy(parts, &x, sizeof x);
    for (size_t i = 0; i < Parts; ++i)
        parts[i] = _mm_sqrt_ps(parts[i]);
    std::memcpy(&x, parts, sizeof x);
#else
    for (size_t i = 0; i < sizeof(Floats) / sizeof(float); ++i)
        x[i] = std::sqrt(x[i]);
#endif
    return x;
}

// Each lane reads its sequence as the bit clock reads one: each tone's bits, turned back by the
// phase the changes before them left, add up; the two tones' sums are taken apart, as the line may
// shift one tone's phase against the other's. Every product is written out as (a.re b.re -
// a.im b.im, a.re b.im + a.im b.re), a conjugate as a negated imaginary part, so that each lane's
// operations are those of one reading on its own. The lanes are vectors of as many floats as a
// register holds, so that no comparison or choice between lanes falls apart into single floats;
// the vectors go bit by bit together, as each one's bit waits on the square root and the
// division of its bit before.
template <int Vectors>
[[gnu::always_inline]] inline void readLanes(const Character& character, const unsigned* sequences,
                                             float* strengths) {
    constexpr int Width = 4;
    using Floats = typename LaneTypes<Width>::Floats;
    using Flags = typename LaneTypes<Width>::Flags;
    auto lanes = everyLane<Floats>;
    Flags sequence[Vectors];
    Floats spaceRe[Vectors];
    Floats spaceIm[Vectors];
    Floats markRe[Vectors];
    Floats markIm[Vectors];
    Floats turnRe[Vectors];
    Floats turnIm[Vectors];
    Flags mark[Vectors];
    for (int v = 0; v < Vectors; ++v) {
        for (int i = 0; i < Width; ++i)
            sequence[v][i] = int(sequences[v * Width + i]);
        spaceRe[v] = lanes(character.bits[0].space.real());
        spaceIm[v] = lanes(character.bits[0].space.imag());
        markRe[v] = lanes(0);
        markIm[v] = lanes(0);
        turnRe[v] = lanes(1);
        turnIm[v] = lanes(0);
        mark[v] = Flags{};
    }
    const Floats jitterRe = lanes(character.jitterTurn.real());
    const Floats jitterIm = lanes(character.jitterTurn.imag());
    const Floats jitterBackIm = lanes(-character.jitterTurn.imag());
    for (int bit = 1; bit < CharacterBits; ++bit) {
        const Correlation& tones = character.bits[size_t(bit)];
        const std::complex<float> change = character.turns[size_t(bit)];
        const Floats changeRe = lanes(change.real());
        const Floats changeToSpaceIm = lanes(change.imag());
        // A change to mark turns by the conjugate of the change's turn.
        const Floats changeToMarkIm = lanes(-change.imag());
        const Floats markToneRe = lanes(tones.mark.real());
        const Floats markToneIm = lanes(tones.mark.imag());
        const Floats spaceToneRe = lanes(tones.space.real());
        const Floats spaceToneIm = lanes(tones.space.imag());
        for (int v = 0; v < Vectors; ++v) {
            const Flags next = ((sequence[v] >> (bit - 1)) & 1) != 0;
            const Flags changes = next != mark[v];
            const Floats changeIm = next ? changeToMarkIm : changeToSpaceIm;
            const Floats changedRe = turnRe[v] * changeRe - turnIm[v] * changeIm;
            const Floats changedIm = turnRe[v] * changeIm + turnIm[v] * changeRe;
            const Floats toneRe = next ? markToneRe : spaceToneRe;
            const Floats toneIm = next ? markToneIm : spaceToneIm;
            // The sender switches tones on its own sample clock: the change may lie a little off
            // its place, which turns the new tone by up to that much against what its tone has
            // summed.
            const Floats sumRe = next ? markRe[v] : spaceRe[v];
            const Floats sumBackIm = -(next ? markIm[v] : spaceIm[v]);
            const Floats newRe = toneRe * changedRe - toneIm * changedIm;
            const Floats newIm = toneRe * changedIm + toneIm * changedRe;
            const Floats offRe = newRe * sumRe - newIm * sumBackIm;
            const Floats offIm = newRe * sumBackIm + newIm * sumRe;
            const Floats size = squareRoot(offRe * offRe + offIm * offIm);
            const Flags within = offRe >= size * jitterRe;
            const Floats backRe = within ? offRe / size : jitterRe;
            const Floats backIm = within ? -offIm / size : (offIm > 0 ? jitterBackIm : jitterIm);
            const Floats alignedRe = changedRe * backRe - changedIm * backIm;
            const Floats alignedIm = changedRe * backIm + changedIm * backRe;
            const Flags aligned = size > 0;
            turnRe[v] = changes ? (aligned ? alignedRe : changedRe) : turnRe[v];
            turnIm[v] = changes ? (aligned ? alignedIm : changedIm) : turnIm[v];
            mark[v] = next;
            const Floats addRe = toneRe * turnRe[v] - toneIm * turnIm[v];
            const Floats addIm = toneRe * turnIm[v] + toneIm * turnRe[v];
            markRe[v] = next ? markRe[v] + addRe : markRe[v];
            markIm[v] = next ? markIm[v] + addIm : markIm[v];
            spaceRe[v] = next ? spaceRe[v] : spaceRe[v] + addRe;
            spaceIm[v] = next ? spaceIm[v] : spaceIm[v] + addIm;
        }
    }
    for (int v = 0; v < Vectors; ++v) {
        const Floats strength = squareRoot(spaceRe[v] * spaceRe[v] + spaceIm[v] * spaceIm[v]) +
                                squareRoot(markRe[v] * markRe[v] + markIm[v] * markIm[v]);
        for (int i = 0; i < Width; ++i)
            strengths[v * Width + i] = strength[i];
    }
}

} // namespace

void readStrengths(const Character& character, const std::array<unsigned, Lanes>& sequences,
                   std::array<float, Lanes>& strengths) {
    readLanes<Lanes / 4>(character, sequences.data(), strengths.data());
}

void readStrengths(const Character& character, const std::array<unsigned, FewLanes>& sequences,
                   std::array<float, FewLanes>& strengths) {
    readLanes<FewLanes / 4>(character, sequences.data(), strengths.data());
}

} // namespace lineaudio::sequencelanes
