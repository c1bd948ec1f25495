#pragma once

#include "device/lineaudio/Correlation.h"
#include "device/lineaudio/FskModem.h"

#include <array>
#include <complex>

namespace lineaudio::sequencelanes {

// A character's start, data and stop bits as the bit clock reads them in sequence.
struct Character {
    // The correlator at the middle of each bit, turned back by the drift of the sender's tones.
    std::array<Correlation, CharacterBits> bits;
    // The turn that a change from space to mark before each bit leaves (mark to space: its
    // conjugate).
    std::array<std::complex<float>, CharacterBits> turns;
    // The most turn a tone change a little off its place leaves.
    std::complex<float> jitterTurn;
};

// Sequences of a character's nine data and stop bits (the lowest bit first), each read as one
// phase-continuous reading from the start bit on, side by side in vector lanes. A lane does the
// float operations of a reading read one bit after the other, in the same order, so that its
// strength is the same to the bit whichever lanes it shares. A strength: how strongly a
// sequence's tones add up, each turned back by the phase that the tone changes before it leave.

// The least clear bits of a character are tried both ways, every combination of them.
constexpr int TriedBits = 4;
constexpr int Lanes = 1 << TriedBits;
// strengths[c]: of sequence with the tried bits at positions (1 to 9, in the order they come)
// turned where combination c has their flags (1 << k for positions[k]).
void readCombinations(const Character& character, unsigned sequence,
                      const std::array<int, TriedBits>& positions,
                      std::array<float, Lanes>& strengths);

// The rest of the data and stop bits.
constexpr int ClearBits = CharacterBits - 1 - TriedBits;
// strengths[k]: of sequence with the bit at positions[k] turned (positions 1 to 9, in the order
// they come).
void readEachTurned(const Character& character, unsigned sequence,
                    const std::array<int, ClearBits>& positions,
                    std::array<float, ClearBits>& strengths);

} // namespace lineaudio::sequencelanes
