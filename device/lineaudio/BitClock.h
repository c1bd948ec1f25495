#pragma once

#include "device/lineaudio/CorrelationRing.h"
#include "device/lineaudio/FskFramer.h"
#include "device/lineaudio/FskModem.h"
#include "device/lineaudio/ToneBalance.h"

#include <algorithm>
#include <array>
#include <complex>
#include <cstdint>
#include <deque>

namespace lineaudio {

// Finds the bit timing of each character afresh, as a UART does: the mark-to-space edge after
// idle marks or a stop bit opens a character, whose ten bits are then read at the timing that fits
// them best (start bit space, stop bit mark, data bits as clear as they come). Where characters
// follow each other directly, the next is expected where the last one's timing says, and the
// rate follows how far each lands from there. Nothing has to lock before a message, so it needs
// no channel seizure, and a carrier break or a change of rate between the seizure and the
// message costs nothing.
//
// A sender keeps its phase across bits, so the data and stop bits are read as one sequence: of
// the readings that differ from a bit-by-bit one in its least clear few bits, the one whose tones
// add up most strongly, each bit's tone turned back by the phase that the tone changes before it
// leave (and by the drift of a sender's tones off the mixers'). That reads a character nearly as
// well as a receiver that knew the phase, far better than bit by bit. Each character goes to the
// clock's framer, its ten bits at once. Where the line carries the space tone weaker than the
// mark tone, the space tone is weighed up by the two correlators' energies in the characters read
// so far (ToneBalance).
class BitClock {
public:
    // window: the correlator's length in samples; ring: where the correlator leaves its outputs.
    BitClock(const FskModem& modem, int window, CorrelationRing& ring, FskFramer framer);
    BitClock(const BitClock&) = delete;
    BitClock& operator=(const BitClock&) = delete;

    // The correlator's outputs in the ring at count positions of the line's stream from
    // position on, and whether the line carried clear FSK at each (1) or not (0). The clock acts
    // only where a bit, a character or an edge is due; it reads the ring up to
    // CorrelationRing::Reach outputs back.
    void step(const uint8_t* clear, int count, int64_t position);

    // The sender's rate as measured elsewhere, in bits per sample.
    void setRate(float bitsPerSample);

    // The receiver stops stepping the clock where the line has carried no clear FSK for longer
    // than a burst's dips last: the message being read, if any, is over.
    void pause();
    // It steps the clock again from position on, as on a line that carried no FSK before.
    void resume(int64_t position);

private:
    // What a step does where something may be due: reads a character, judges edges, emits idle
    // bits; then finds the next position at which anything can be due.
    void act(int64_t position);
    int64_t nextDue() const;
    // The correlator output at or before a position between outputs: std::floor, without the
    // guard for magnitudes beyond any stream's length that makes it slow.
    static int64_t outputBefore(double correlatorPosition) {
        const auto truncated = int64_t(correlatorPosition);
        return double(truncated) > correlatorPosition ? truncated - 1 : truncated;
    }
    // Where the correlator's window is centred on the middle of bit `bit` of a character whose
    // start bit begins at edge.
    double correlatorAt(double edge, int bit) const {
        return edge + (bit + 0.5) * m_bitSamples + m_centre;
    }
    // The correlator between two of its outputs.
    Correlation readBit(double correlatorPosition) const;
    // Its mark less space energy alone, which is all that finding a character's timing needs.
    float differenceAt(double correlatorPosition) const;
    // The data and stop bits of the character whose start bit begins at edge, read as one
    // sequence (the lowest bit first); and how clearly each bit stood apart (0 to 1), in the
    // sequence where heeded, else each bit on its own.
    unsigned readBits(double edge, const std::array<Correlation, CharacterBits>& bits,
                      std::array<float, CharacterBits>& margins, bool heeded) const;
    // A character read as sequence tells the balance of the line's two tones.
    void observeBalance(const std::array<Correlation, CharacterBits>& bits, unsigned sequence);
    void hunt(int64_t position);
    void readCharacter();
    // The shift (in bits, off the edge) of the timing that reads a character's start bit as the
    // clearest space, its stop bit as the clearest mark and its data bits as clear as they come;
    // the first of equals, none where no timing has a score. differences: the ring's, the first
    // repeated after the last. AVX2 gives it twice the lanes and enables no FMA, so that every
    // timing's operations stay the same.
    [[gnu::target_clones("avx2", "default")]] static double
    clearestShift(const float* differences, double edge, double bitSamples, double centre);
    void emitIdleBit(double end);
    // A character that followed the last one directly began shiftBits after its expected time.
    void followRate(double shiftBits);
    // An idle bit: over a run of marks, how far the mark tone turns from bit to bit.
    void followMarkTone(const Correlation& bit);

    double m_nominalBitSamples;
    // The bit length measured on this burst's channel seizure, else the nominal one; and the one
    // that a run of characters has followed from there.
    double m_burstBitSamples;
    double m_bitSamples;
    // The bit lengths before the last few characters of the run that follow each other directly.
    std::array<double, 4> m_recentRates{};
    int m_runLength = 0;
    std::complex<float> m_markTurn;
    std::complex<float> m_previousMark;
    // The phase a tone change from space to mark leaves per sample of the time it happens at.
    double m_toneStep;
    // The most turn a tone change a little off its place leaves.
    std::complex<float> m_jitterTurn;
    double m_centre; // from the correlator's newest sample back to its window's centre
    // The correlator's outputs, the space tone weighed in place by the balance of the time once
    // the clock has reached them.
    CorrelationRing& m_ring;
    ToneBalance m_balance;
    float m_previousDifference = 0;
    int64_t m_lastClear = 0;
    bool m_clear = false;

    // Mark-to-space edges not yet judged, in stream samples, oldest first.
    std::deque<double> m_edges;
    bool m_inCharacter = false;
    double m_edge = 0;        // the start bit's edge of the character being read
    bool m_expected = false;  // it begins where the last one's timing said
    bool m_expecting = false; // a character may follow the last one directly
    double m_expectedEdge = 0;
    double m_idleFrom = 0; // where the next idle bit begins
    double m_huntFrom = 0; // no character begins before this
    // Before this position nothing is due; a change of rate makes the next step look again.
    int64_t m_due = 0;
    FskFramer m_framer;
};

} // namespace lineaudio
