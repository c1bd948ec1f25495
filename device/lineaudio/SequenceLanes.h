#pragma once

#include "device/lineaudio/BitClock.h"

#include <array>
#include <complex>

namespace lineaudio::sequencelanes {

// A character's start, data and stop bits as the bit clock reads them in sequence.
struct Character {
    // The correlator at the middle of each bit, turned back by the drift of the sender's tones.
    std::array<Correlation, 10> bits;
    // The turn that a change from space to mark before each bit leaves (mark to space: its
    // conjugate).
    std::array<std::complex<float>, 10> turns;
    // The most turn a tone change a little off its place leaves.
    std::complex<float> jitterTurn;
};

// Sequences of a character's nine data and stop bits (the lowest bit first), each read as one
// phase-continuous reading from the start bit on, side by side in vector lanes. A lane does the
// float operations of a reading read one bit after the other, in the same order, so that its
// strength is the same to the bit whichever lanes it shares.
constexpr int Lanes = 16;
constexpr int FewLanes = 8;
// strengths[i]: how strongly the tones of sequences[i] add up, each turned back by the phase that
// the tone changes before it leave.
void readStrengths(const Character& character, const std::array<unsigned, Lanes>& sequences,
                   std::array<float, Lanes>& strengths);
void readStrengths(const Character& character, const std::array<unsigned, FewLanes>& sequences,
                   std::array<float, FewLanes>& strengths);

} // namespace lineaudio::sequencelanes
