#include "device/lineaudio/SequenceLanes.h"

#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Lanes pass only between functions of this file, every one of them inlined into the one
// function that reads a character at one width: no call hands them over between code built for
// different vector widths.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace lineaudio::sequencelanes {

namespace {

// Lanes of Width floats: as many as a vector register holds, so that no comparison or choice
// between lanes falls apart into single floats. Four on every x86-64, eight with AVX2.
template <int Width>
struct Vector {
    using Floats [[gnu::vector_size(Width * sizeof(float))]] = float;
    using Flags [[gnu::vector_size(Width * sizeof(int))]] = int;
};

// Every lane x, with the sign of a zero kept (0 + x would lose it).
template <int Width>
[[gnu::always_inline]] inline typename Vector<Width>::Floats everyLane(float x) {
    const typename Vector<4>::Floats first{x};
    if constexpr (Width == 4)
        return __builtin_shufflevector(first, first, 0, 0, 0, 0);
    else
        return __builtin_shufflevector(first, first, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Each lane's square root, correctly rounded as std::sqrt's, without the check on its argument
// that keeps the compiler from taking several at a time; four lanes at a time, the most that code
// built for every x86-64 may ask for.
template <class Floats>
[[gnu::always_inline]] inline Floats squareRoot(Floats x) {
#if defined(__x86_64__)
    if constexpr (sizeof(Floats) == sizeof(__m128)) {
        return _mm_sqrt_ps(x);
    } else {
        static_assert(sizeof(Floats) == 2 * sizeof(__m128));
        const __m128 low = _mm_sqrt_ps(__builtin_shufflevector(x, x, 0, 1, 2, 3));
        const __m128 high = _mm_sqrt_ps(__builtin_shufflevector(x, x, 4, 5, 6, 7));
        return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    }
#else
    for (size_t i = 0; i < sizeof(Floats) / sizeof(float); ++i)
        x[i] = std::sqrt(x[i]);
    return x;
#endif
}

// A vector of readings, each lane one sequence read as far as some bit: each tone's sum, the
// turn that the tone changes so far left, and the tone of the last bit.
template <int Width>
struct Readings {
    typename Vector<Width>::Flags sequence;
    typename Vector<Width>::Floats spaceRe;
    typename Vector<Width>::Floats spaceIm;
    typename Vector<Width>::Floats markRe;
    typename Vector<Width>::Floats markIm;
    typename Vector<Width>::Floats turnRe;
    typename Vector<Width>::Floats turnIm;
    typename Vector<Width>::Flags mark;
};

// Readings of sequences that set out from the start bit, a space.
template <int Width>
[[gnu::always_inline]] inline Readings<Width>
startReadings(const Character& character, typename Vector<Width>::Flags sequence) {
    constexpr auto lanes = everyLane<Width>;
    return {sequence,
            lanes(character.bits[0].space.real()),
            lanes(character.bits[0].space.imag()),
            lanes(0),
            lanes(0),
            lanes(1),
            lanes(0),
            typename Vector<Width>::Flags{}};
}

// Lane from[i] of v in each lane i, lane by lane: clang has no shuffle by a vector of indices,
// and this runs only a few times a character.
template <class Lanes, class Indices>
[[gnu::always_inline]] inline Lanes pick(const Lanes& v, Indices from) {
    Lanes picked;
    for (size_t lane = 0; lane < sizeof(Lanes) / sizeof(v[0]); ++lane)
        picked[lane] = v[from[lane]];
    return picked;
}

// The readings of the lanes that from names, each in as many lanes, to go on as the sequences
// given.
template <int Width>
[[gnu::always_inline]] inline Readings<Width> spread(const Readings<Width>& r,
                                                     typename Vector<Width>::Flags from,
                                                     typename Vector<Width>::Flags sequence) {
    return {sequence,
            pick(r.spaceRe, from),
            pick(r.spaceIm, from),
            pick(r.markRe, from),
            pick(r.markIm, from),
            pick(r.turnRe, from),
            pick(r.turnIm, from),
            pick(r.mark, from)};
}

// Every lane reads on through bits from to before end as the bit clock reads one sequence: each
// tone's bits, turned back by the phase the changes before them left, add up; the two tones' sums
// are taken apart, as the line may shift one tone's phase against the other's. Every product is
// written out as (a.re b.re - a.im b.im, a.re b.im + a.im b.re), a conjugate as a negated
// imaginary part, so that each lane's operations are those of one reading on its own. The
// vectors go bit by bit together, as each one's bit waits on the square root and the division of
// its bit before.
template <int Width, size_t Vectors>
[[gnu::always_inline]] inline void readOn(const Character& character,
                                          std::array<Readings<Width>, Vectors>& readings, int from,
                                          int end) {
    using Floats = typename Vector<Width>::Floats;
    using Flags = typename Vector<Width>::Flags;
    constexpr auto lanes = everyLane<Width>;
    const Floats jitterRe = lanes(character.jitterTurn.real());
    const Floats jitterIm = lanes(character.jitterTurn.imag());
    const Floats jitterBackIm = lanes(-character.jitterTurn.imag());
    for (int bit = from; bit < end; ++bit) {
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
        for (Readings<Width>& r : readings) {
            const Flags next = ((r.sequence >> (bit - 1)) & 1) != 0;
            const Flags changes = next != r.mark;
            const Floats changeIm = next ? changeToMarkIm : changeToSpaceIm;
            const Floats changedRe = r.turnRe * changeRe - r.turnIm * changeIm;
            const Floats changedIm = r.turnRe * changeIm + r.turnIm * changeRe;
            const Floats toneRe = next ? markToneRe : spaceToneRe;
            const Floats toneIm = next ? markToneIm : spaceToneIm;
            // The sender switches tones on its own sample clock: the change may lie a little off
            // its place, which turns the new tone by up to that much against what its tone has
            // summed.
            const Floats sumRe = next ? r.markRe : r.spaceRe;
            const Floats sumBackIm = -(next ? r.markIm : r.spaceIm);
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
            r.turnRe = changes ? (aligned ? alignedRe : changedRe) : r.turnRe;
            r.turnIm = changes ? (aligned ? alignedIm : changedIm) : r.turnIm;
            r.mark = next;
            const Floats addRe = toneRe * r.turnRe - toneIm * r.turnIm;
            const Floats addIm = toneRe * r.turnIm + toneIm * r.turnRe;
            r.markRe = next ? r.markRe + addRe : r.markRe;
            r.markIm = next ? r.markIm + addIm : r.markIm;
            r.spaceRe = next ? r.spaceRe : r.spaceRe + addRe;
            r.spaceIm = next ? r.spaceIm : r.spaceIm + addIm;
        }
    }
}

template <int Width>
[[gnu::always_inline]] inline typename Vector<Width>::Floats strengthsOf(const Readings<Width>& r) {
    return squareRoot(r.spaceRe * r.spaceRe + r.spaceIm * r.spaceIm) +
           squareRoot(r.markRe * r.markRe + r.markIm * r.markIm);
}

template <int Width>
[[gnu::always_inline]] inline void readCombinationsIn(const Character& character, unsigned sequence,
                                                      const std::array<int, TriedBits>& positions,
                                                      std::array<float, Lanes>& strengths) {
    using Flags = typename Vector<Width>::Flags;
    // Combination c turns positions[k] where it has the flag 1 << k. The combinations of the first
    // few tried bits, one in each lane, go in one vector as far as the next tried bit; there the
    // vector goes on as one of its own for each combination of the rest: combination
    // e + Width l in lane e of late vector l.
    constexpr int EarlyBits = std::countr_zero(unsigned(Width));
    static_assert(Width == 1 << EarlyBits && EarlyBits < TriedBits);
    auto turns = [&](int combination, int first, int count) {
        int turned = 0;
        for (int k = 0; k < count; ++k)
            if ((combination >> k) & 1)
                turned |= 1 << (positions[size_t(first + k)] - 1);
        return turned;
    };
    Flags earlySequences;
    for (int lane = 0; lane < Width; ++lane)
        earlySequences[lane] = int(sequence) ^ turns(lane, 0, EarlyBits);
    std::array<Readings<Width>, 1> early{startReadings<Width>(character, earlySequences)};
    readOn(character, early, 1, positions[EarlyBits]);
    constexpr int LateVectors = Lanes / Width;
    std::array<Readings<Width>, LateVectors> late;
    for (int v = 0; v < LateVectors; ++v) {
        late[size_t(v)] = early[0];
        late[size_t(v)].sequence = earlySequences ^ turns(v, EarlyBits, TriedBits - EarlyBits);
    }
    readOn(character, late, positions[EarlyBits], CharacterBits);
    for (int v = 0; v < LateVectors; ++v) {
        const auto strength = strengthsOf(late[size_t(v)]);
        for (int lane = 0; lane < Width; ++lane)
            strengths[size_t(lane + Width * v)] = strength[lane];
    }
}

template <int Width>
[[gnu::always_inline]] inline void readEachTurnedIn(const Character& character, unsigned sequence,
                                                    const std::array<int, ClearBits>& positions,
                                                    std::array<float, ClearBits>& strengths) {
    using Flags = typename Vector<Width>::Flags;
    auto turned = [&](int k) { return int(sequence ^ (1u << (positions[size_t(k)] - 1))); };
    if constexpr (Width > ClearBits) {
        // The sequence itself beside every one turned, all in one vector.
        Flags sequences;
        sequences[0] = int(sequence);
        for (int lane = 1; lane < Width; ++lane)
            sequences[lane] = turned(std::min(lane, ClearBits) - 1);
        std::array<Readings<Width>, 1> readings{startReadings<Width>(character, sequences)};
        readOn(character, readings, 1, CharacterBits);
        const auto strength = strengthsOf(readings[0]);
        for (int k = 0; k < ClearBits; ++k)
            strengths[size_t(k)] = strength[k + 1];
    } else {
        static_assert(Width == 4 && ClearBits == 5);
        // One vector reads the sequence itself beside the first three turned; from the fourth
        // bit turned on a second goes on from the sequence's own reading with the last two.
        std::array<Readings<Width>, 1> early{
            startReadings<Width>(character, Flags{int(sequence), turned(0), turned(1), turned(2)})};
        readOn(character, early, 1, positions[3]);
        std::array<Readings<Width>, 2> late{
            early[0], spread(early[0], Flags{}, Flags{turned(3), turned(4), turned(4), turned(4)})};
        readOn(character, late, positions[3], CharacterBits);
        const auto first = strengthsOf(late[0]);
        const auto last = strengthsOf(late[1]);
        strengths = {first[1], first[2], first[3], last[0], last[1]};
    }
}

#if defined(__x86_64__)
// AVX2 gives eight lanes a vector. It enables no FMA, so that the compiler fuses no product with
// a sum: each lane's operations stay those of the four-lane reading.
[[gnu::target("avx2")]] void readCombinationsWide(const Character& character, unsigned sequence,
                                                  const std::array<int, TriedBits>& positions,
                                                  std::array<float, Lanes>& strengths) {
    readCombinationsIn<8>(character, sequence, positions, strengths);
}

[[gnu::target("avx2")]] void readEachTurnedWide(const Character& character, unsigned sequence,
                                                const std::array<int, ClearBits>& positions,
                                                std::array<float, ClearBits>& strengths) {
    readEachTurnedIn<8>(character, sequence, positions, strengths);
}

bool hasWideLanes() {
    return __builtin_cpu_supports("avx2");
}
#endif

} // namespace

void readCombinations(const Character& character, unsigned sequence,
                      const std::array<int, TriedBits>& positions,
                      std::array<float, Lanes>& strengths) {
#if defined(__x86_64__)
    if (hasWideLanes())
        return readCombinationsWide(character, sequence, positions, strengths);
#endif
    readCombinationsIn<4>(character, sequence, positions, strengths);
}

void readEachTurned(const Character& character, unsigned sequence,
                    const std::array<int, ClearBits>& positions,
                    std::array<float, ClearBits>& strengths) {
#if defined(__x86_64__)
    if (hasWideLanes())
        return readEachTurnedWide(character, sequence, positions, strengths);
#endif
    readEachTurnedIn<4>(character, sequence, positions, strengths);
}

} // namespace lineaudio::sequencelanes
