#include "device/lineaudio/SequenceLanes.h"

#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace lineaudio::sequencelanes {

namespace {

constexpr int CharacterBits = 10;

// As many floats as a vector register holds on every x86-64, so that no comparison or choice
// between lanes falls apart into single floats.
constexpr int Width = 4;
using Floats [[gnu::vector_size(Width * sizeof(float))]] = float;
using Flags [[gnu::vector_size(Width * sizeof(int))]] = int;

// Every lane x, with the sign of a zero kept (0 + x would lose it).
[[gnu::always_inline]] inline Floats lanes(float x) {
    return Floats{x, x, x, x};
}

// Each lane's square root, correctly rounded as std::sqrt's, without the check on its argument
// that keeps the compiler from taking four at a time.
[[gnu::always_inline]] inline Floats squareRoot(Floats x) {
#if defined(__SSE__)
    return _mm_sqrt_ps(x);
#else
    for (int i = 0; i < Width; ++i)
        x[i] = std::sqrt(x[i]);
    return x;
#endif
}

// A vector of readings, each lane one sequence read as far as some bit: each tone's sum, the
// turn that the tone changes so far left, and the tone of the last bit.
struct Readings {
    Flags sequence;
    Floats spaceRe;
    Floats spaceIm;
    Floats markRe;
    Floats markIm;
    Floats turnRe;
    Floats turnIm;
    Flags mark;
};

// Readings of sequences that set out from the start bit, a space.
[[gnu::always_inline]] inline Readings startReadings(const Character& character, Flags sequence) {
    return {sequence,
            lanes(character.bits[0].space.real()),
            lanes(character.bits[0].space.imag()),
            lanes(0),
            lanes(0),
            lanes(1),
            lanes(0),
            Flags{}};
}

// One lane's reading in every lane, to go on as the sequences given.
[[gnu::always_inline]] inline Readings spread(const Readings& r, int lane, Flags sequence) {
    const Flags from = Flags{} + lane;
    return {sequence,
            __builtin_shuffle(r.spaceRe, from),
            __builtin_shuffle(r.spaceIm, from),
            __builtin_shuffle(r.markRe, from),
            __builtin_shuffle(r.markIm, from),
            __builtin_shuffle(r.turnRe, from),
            __builtin_shuffle(r.turnIm, from),
            __builtin_shuffle(r.mark, from)};
}

// Every lane reads on through bits from to before end as the bit clock reads one sequence: each
// tone's bits, turned back by the phase the changes before them left, add up; the two tones' sums
// are taken apart, as the line may shift one tone's phase against the other's. Every product is
// written out as (a.re b.re - a.im b.im, a.re b.im + a.im b.re), a conjugate as a negated
// imaginary part, so that each lane's operations are those of one reading on its own. The
// vectors go bit by bit together, as each one's bit waits on the square root and the division of
// its bit before.
template <size_t Vectors>
[[gnu::always_inline]] inline void
readOn(const Character& character, std::array<Readings, Vectors>& readings, int from, int end) {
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
        for (Readings& r : readings) {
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

[[gnu::always_inline]] inline Floats strengthsOf(const Readings& r) {
    return squareRoot(r.spaceRe * r.spaceRe + r.spaceIm * r.spaceIm) +
           squareRoot(r.markRe * r.markRe + r.markIm * r.markIm);
}

} // namespace

void readCombinations(const Character& character, unsigned sequence,
                      const std::array<int, TriedBits>& positions,
                      std::array<float, Lanes>& strengths) {
    // The first two tried bits' four combinations in one vector as far as the third tried bit;
    // there each goes on in a vector of its own, with the last two tried bits' combinations.
    auto turns = [&](int first) {
        Flags turned{};
        for (int lane = 0; lane < Width; ++lane)
            for (int k = 0; k < 2; ++k)
                if ((lane >> k) & 1)
                    turned[lane] |= 1 << (positions[size_t(first + k)] - 1);
        return turned;
    };
    std::array<Readings, 1> early{startReadings(character, int(sequence) ^ turns(0))};
    readOn(character, early, 1, positions[2]);
    std::array<Readings, Width> late;
    for (int v = 0; v < Width; ++v)
        late[size_t(v)] = spread(early[0], v, early[0].sequence[v] ^ turns(2));
    readOn(character, late, positions[2], CharacterBits);
    // Vector v holds the combinations v, v + 4, v + 8 and v + 12.
    for (int v = 0; v < Width; ++v) {
        const Floats strength = strengthsOf(late[size_t(v)]);
        for (int lane = 0; lane < Width; ++lane)
            strengths[size_t(v + Width * lane)] = strength[lane];
    }
}

void readEachTurned(const Character& character, unsigned sequence,
                    const std::array<int, ClearBits>& positions,
                    std::array<float, ClearBits>& strengths) {
    // One vector reads the sequence itself beside the first three turned; from the fourth bit
    // turned on a second goes on from the sequence's own reading with the last two.
    auto turned = [&](int k) { return int(sequence ^ (1u << (positions[size_t(k)] - 1))); };
    std::array<Readings, 1> early{
        startReadings(character, Flags{int(sequence), turned(0), turned(1), turned(2)})};
    readOn(character, early, 1, positions[3]);
    std::array<Readings, 2> late{
        early[0], spread(early[0], 0, Flags{turned(3), turned(4), turned(4), turned(4)})};
    readOn(character, late, positions[3], CharacterBits);
    const Floats first = strengthsOf(late[0]);
    const Floats last = strengthsOf(late[1]);
    strengths = {first[1], first[2], first[3], last[0], last[1]};
}

} // namespace lineaudio::sequencelanes
