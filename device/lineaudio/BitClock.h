#pragma once

#include "device/lineaudio/Correlation.h"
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
// well as a receiver that knew the phase, far better than bit by bit. Each bit goes to the
// clock's framer. Where the line carries the space tone weaker than the mark tone, the space
// tone is weighed up by the two correlators' energies in the characters read so far (ToneBalance).
class BitClock {
public:
    // window: the correlator's length in samples.
    BitClock(const FskModem& modem, int window, FskFramer framer);

    // The correlator's outputs once its window reaches each of count positions from position
    // on (the count of samples the receiver has mixed down, from its first on), their
    // differences side by side, and whether the line carried clear FSK at each. Most outputs
    // only go into the ring: the clock acts where a bit, a character or an edge is due.
    void step(const Correlation* correlations, const float* differences, const uint8_t* clear,
              int count, int64_t position);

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
    unsigned readBits(double edge, const std::array<Correlation, 10>& bits,
                      std::array<float, 10>& margins, bool heeded) const;
    // A character read as sequence tells the balance of the line's two tones.
    void observeBalance(const std::array<Correlation, 10>& bits, unsigned sequence);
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
    // After this long without clear FSK a burst is over; the next starts at the nominal rate.
    static constexpr double UnclearBits = 16;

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
    // The correlator's outputs, the space tone weighed by the balance of the time.
    static constexpr size_t RingSize = 256;
    std::array<Correlation, RingSize> m_ring;
    // Their differences alone, for the timing search, the first repeated after the last.
    std::array<float, RingSize + 1> m_differences{};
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

inline void BitClock::step(const Correlation* correlations, const float* givenDifferences,
                           const uint8_t* clear, int count, int64_t position) {
    // A piece at a time, so that what it needs fits on the stack.
    constexpr int MaxPiece = 256;
    std::array<float, MaxPiece> weighedDifferences;
    std::array<int, MaxPiece> edges; // the samples where the difference falls below zero
    for (int done = 0; done < count; done += MaxPiece) {
        const Correlation* piece = correlations + done;
        const float* given = givenDifferences + done;
        const uint8_t* pieceClear = clear + done;
        const int64_t start = position + done;
        const int size = std::min(count - done, MaxPiece);

        // The differences as the balance of the tones weighs them, and the edges among them, from
        // sample from on; again wherever the clock's acting changes the balance. On a line that
        // carries both tones alike the correlator's own sums stand as they are.
        float gain = 1;
        auto weigh = [&gain](Correlation weighed) {
            weighed.space *= gain;
            const float markEnergy = std::norm(weighed.mark);
            const float spaceEnergy = std::norm(weighed.space);
            weighed.difference = markEnergy - spaceEnergy;
            weighed.energy = markEnergy + spaceEnergy;
            return weighed;
        };
        int edgeCount = 0;
        int nextEdge = 0;
        // The differences are read where the correlator left them, side by side, until the
        // balance of the tones weighs them.
        const float* differences = given;
        auto findEdges = [&](int from) {
            gain = m_balance.spaceGain();
            if (gain != 1 || differences != given) {
                if (differences == given)
                    std::copy_n(given, from, weighedDifferences.begin());
                for (int i = from; i < size; ++i)
                    weighedDifferences[size_t(i)] =
                        gain == 1 ? given[i] : weigh(piece[i]).difference;
                differences = weighedDifferences.data();
            }
            // In noise the difference changes sign at random: the edges are gathered without
            // a branch.
            float before = from > 0 ? differences[from - 1] : m_previousDifference;
            edgeCount = nextEdge = 0;
            for (int i = from; i < size; ++i) {
                const float difference = differences[i];
                edges[size_t(edgeCount)] = i;
                edgeCount += int(before >= 0) & int(difference < 0);
                before = difference;
            }
        };
        findEdges(0);

        // What only the clock's acting changes is read once, and again after it acts.
        double unclearSamples = UnclearBits * m_bitSamples;
        bool offNominal =
            m_bitSamples != m_nominalBitSamples || m_burstBitSamples != m_nominalBitSamples;
        int64_t lastClear = m_lastClear;
        auto storeAs = [&](int i, const Correlation& correlation) {
            const size_t slot = size_t(start + i) % RingSize;
            m_ring[slot] = correlation;
            m_differences[slot] = differences[i];
            if (slot == 0)
                m_differences[RingSize] = differences[i];
            lastClear = pieceClear[i] ? start + i : lastClear;
        };
        auto store = [&](int i) {
            if (gain == 1)
                storeAs(i, piece[i]);
            else
                storeAs(i, weigh(piece[i]));
        };
        // After a stretch without clear FSK longer than a burst's dips the burst is over: the
        // next starts at the nominal rate.
        auto burstOver = [&](int i) {
            return offNominal && !pieceClear[i] && double(start + i - lastClear) > unclearSamples;
        };

        // An edge is judged only between characters, where none is expected: within a
        // character or before an expected one, where an edge falls changes nothing the clock
        // does until it acts, so edges then only join the list, when it next acts.
        bool judgesEdges = !m_inCharacter && !m_expecting;
        auto takeEdgesUpTo = [&](int last) {
            for (; nextEdge < edgeCount && edges[size_t(nextEdge)] <= last; ++nextEdge) {
                // The correlator crosses zero when its window is centred on a bit boundary.
                const int i = edges[size_t(nextEdge)];
                const float before = i > 0 ? differences[i - 1] : m_previousDifference;
                const double crossing = before / (before - differences[i]);
                const double at = double(start + i - 1) + crossing - m_centre;
                m_edges.push_back(at);
                if (judgesEdges)
                    m_due = std::min(m_due, outputBefore(correlatorAt(at, 0)) + 1);
            }
        };
        for (int i = 0; i < size;) {
            // Up to the next edge judged or the next position due, the outputs only go into the
            // ring.
            const int edge = judgesEdges && nextEdge < edgeCount ? edges[size_t(nextEdge)] : size;
            const int stop = int(std::clamp<int64_t>(m_due - start, i, std::min(edge, size)));
            if (gain == 1 && !offNominal && i < stop) {
                // The common case: the outputs copied as they are, in the ring's runs between
                // its wraps, and only the last clear one among them remembered.
                for (int from = i; from < stop;) {
                    const size_t slot = size_t(start + from) % RingSize;
                    const int run = int(std::min<int64_t>(stop - from, int64_t(RingSize - slot)));
                    std::copy_n(piece + from, run, m_ring.begin() + ptrdiff_t(slot));
                    std::copy_n(differences + from, run, m_differences.begin() + ptrdiff_t(slot));
                    if (slot == 0)
                        m_differences[RingSize] = differences[from];
                    from += run;
                }
                for (int last = stop - 1; last >= i; --last) {
                    if (pieceClear[last]) {
                        lastClear = start + last;
                        break;
                    }
                }
                i = stop;
            }
            for (; i < stop && !burstOver(i); ++i)
                store(i);
            if (i == size)
                break;
            // Sample i is an edge's, a due one or the burst's end.
            store(i);
            if (burstOver(i)) {
                m_bitSamples = m_burstBitSamples = m_nominalBitSamples;
                m_due = start + i;
                offNominal = false;
            }
            takeEdgesUpTo(i);
            if (start + i >= m_due) {
                m_clear = pieceClear[i] != 0;
                m_lastClear = lastClear;
                m_previousDifference = differences[i];
                act(start + i);
                if (m_balance.spaceGain() != gain)
                    findEdges(i + 1);
                unclearSamples = UnclearBits * m_bitSamples;
                offNominal =
                    m_bitSamples != m_nominalBitSamples || m_burstBitSamples != m_nominalBitSamples;
                judgesEdges = !m_inCharacter && !m_expecting;
            }
            ++i;
        }
        takeEdgesUpTo(size - 1);
        m_clear = pieceClear[size - 1] != 0;
        m_lastClear = lastClear;
        m_previousDifference = differences[size - 1];
    }
}

} // namespace lineaudio
