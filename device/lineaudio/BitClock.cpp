#include "device/lineaudio/BitClock.h"

#include "device/lineaudio/SequenceLanes.h"
#include "device/lineaudio/SignChanges.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <numbers>

namespace lineaudio {

namespace {

using sequencelanes::TriedBits;
constexpr int DataBits = 8;
constexpr int StopBit = DataBits + 1;
static_assert(CharacterBits == StopBit + 1);
// A timing's score takes its bits in this order.
constexpr std::array<int, CharacterBits> ScoreOrder{StopBit, 0, 1, 2, 3, 4, 5, 6, 7, 8};
// A character's timing is sought this far (in bits) either side of its start bit's edge, in
// steps of this much: the edge of one noisy crossing is seldom further off than that, nor is the
// expected start of a message's next character while the rate is still being learnt.
constexpr double MaxShiftBits = 0.45;
constexpr double ShiftStepBits = 0.075;
// The timings tried, from the largest shift before the edge to the largest after it.
constexpr int Timings = int(2 * MaxShiftBits / ShiftStepBits + 0.5) + 1;
// The positions a timing search reads: every timing's, bit by bit.
constexpr int Positions = Timings * CharacterBits;
// Where a character follows the last one directly, how far its own best timing lies from the
// expected one moves the expected timing by this share, and the rate by this share of it spread
// over the character's ten bits: the timing of one character alone is noisy, and a rate off by
// a few per cent moves the next start bit by a third of a bit.
constexpr double ExpectedShiftShare = 0.5;
constexpr double ExpectedRateShare = 0.2;
// How much of the mark tone's turn per bit each idle mark bit tells (the rest is the bits' before).
constexpr float MarkTurnSmoothing = 1.0f / 16;
// How far off its place a sender's tone change may lie, in samples.
constexpr double JitterSamples = 0.6;
// The next start bit's edge is taken from this far into a stop bit on.
constexpr double HuntFromBits = StopBit + 0.6;
// A run of this many characters, each straight after the last, tells the rate of the burst.
constexpr int RunForRate = 4;
// The rate never wanders further than this from the nominal one.
constexpr double MaxRateDeviation = 0.06;

// The phase x less whole turns, exactly as std::fmod(x, 2 pi) gives it, at a fraction of its
// cost: the remainder of the true whole quotient is exact in floating point, so one fused
// multiply-add gives it, once the quotient is mended where the division rounded it across a
// whole number.
double lessWholeTurns(double x) {
    constexpr double Turn = 2 * std::numbers::pi;
    const double direction = x >= 0 ? 1 : -1;
    const double turns = double(int64_t(x / Turn));
    double rest = std::fma(-turns, Turn, x);
    if (rest * direction < 0)
        rest = std::fma(-(turns - direction), Turn, x);
    else if (rest * direction >= Turn)
        rest = std::fma(-(turns + direction), Turn, x);
    return rest == 0 ? std::copysign(0.0, x) : rest;
}

// std::lround(x), halves away from zero, without the call: the part beyond the whole samples
// is exact. Without branches, as the part beyond is as often above a half as below.
int64_t nearestSample(double x) {
    const auto whole = int64_t(x);
    const double beyond = x - double(whole);
    return whole + int64_t(beyond >= 0.5) - int64_t(beyond <= -0.5);
}

// The ring's difference share of the way from output to the next, as BitClock::readBit takes it.
float between(const float* differences, int output, float share) {
    const float a = differences[output];
    const float b = differences[output + 1];
    return a + share * (b - a);
}

// Every position of a timing search between two outputs: read[i] lies shares[i] of the way from
// output outputs[i] to the next. The compiler reads the ring one output at a time; AVX2 gathers
// eight.
void readBetweenPlainly(const float* differences, const std::array<int, Positions>& outputs,
                        const std::array<float, Positions>& shares, float* read) {
    for (int i = 0; i < Positions; ++i)
        read[i] = between(differences, outputs[i], shares[i]);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void readBetweenWide(const float* differences,
                                             const std::array<int, Positions>& outputs,
                                             const std::array<float, Positions>& shares,
                                             float* read) {
    constexpr int Width = 8;
    int i = 0;
    for (; i + Width <= Positions; i += Width) {
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&outputs[i]));
        const __m256 a = _mm256_i32gather_ps(differences, at, sizeof(float));
        const __m256 b = _mm256_i32gather_ps(differences + 1, at, sizeof(float));
        const __m256 share = _mm256_loadu_ps(&shares[i]);
        _mm256_storeu_ps(read + i, _mm256_add_ps(a, _mm256_mul_ps(share, _mm256_sub_ps(b, a))));
    }
    for (; i < Positions; ++i)
        read[i] = between(differences, outputs[i], shares[i]);
}
#endif

void readBetween(const float* differences, const std::array<int, Positions>& outputs,
                 const std::array<float, Positions>& shares, float* read) {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return readBetweenWide(differences, outputs, shares, read);
#endif
    readBetweenPlainly(differences, outputs, shares, read);
}

// |z| without std::abs's guard against overflow, which costs more than the rest of a reading.
float magnitude(std::complex<float> z) {
    return std::sqrt(std::norm(z));
}

} // namespace

BitClock::BitClock(const FskModem& modem, int window, CorrelationRing& ring, FskFramer framer)
    : m_nominalBitSamples(SampleRate / double(modem.bitRate))
    , m_burstBitSamples(m_nominalBitSamples)
    , m_bitSamples(m_nominalBitSamples)
    , m_toneStep(2 * std::numbers::pi * (modem.spaceHz - modem.markHz) / SampleRate)
    , m_jitterTurn(std::polar(1.0f, float(std::abs(m_toneStep) * JitterSamples)))
    , m_centre((window - 1) / 2.0)
    , m_ring(ring)
    , m_framer(std::move(framer)) {}

void BitClock::step(const uint8_t* clear, int count, int64_t position) {
    // A piece at a time, within one stretch of the ring, so that what it needs fits on the
    // stack.
    constexpr int MaxPiece = 256;
    std::array<float, MaxPiece> weighedDifferences;
    std::array<int, MaxPiece> edges; // the samples where the difference falls below zero
    for (int done = 0; done < count;) {
        const int64_t start = position + done;
        const int size = std::min(CorrelationRing::runFrom(start, count - done), MaxPiece);
        const size_t first = CorrelationRing::slot(start);
        Correlation* piece = m_ring.correlations.data() + first;
        float* given = m_ring.differences.data() + first;
        const uint8_t* pieceClear = clear + done;
        done += size;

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
            const float before = from > 0 ? differences[from - 1] : m_previousDifference;
            edgeCount = signChanges<SignChange::Fall>(differences + from, size - from, before, from,
                                                      edges.data());
            nextEdge = 0;
        };
        findEdges(0);

        // What only the clock's acting changes is read once, and again after it acts.
        double unclearSamples = BurstOverUnclearBits * m_bitSamples;
        bool offNominal =
            m_bitSamples != m_nominalBitSamples || m_burstBitSamples != m_nominalBitSamples;
        int64_t lastClear = m_lastClear;
        // An output the clock has reached: weighed in the ring, where the tones are weighed.
        auto weighInPlace = [&](int i) {
            piece[i] = weigh(piece[i]);
            given[i] = differences[i];
            if (first + size_t(i) == 0)
                m_ring.differences[CorrelationRing::Size] = differences[i];
        };
        auto store = [&](int i) {
            if (gain != 1)
                weighInPlace(i);
            lastClear = pieceClear[i] ? start + i : lastClear;
        };
        // After a stretch without clear FSK longer than a burst's dips the burst is over: the
        // next starts at the nominal rate.
        auto burstOver = [&](int i) {
            return offNominal && !pieceClear[i] && double(start + i - lastClear) > unclearSamples;
        };
        // The last clear output among [from, to), else the one before. Within a burst it is
        // mostly the last; else a clear output's flag is 1, and the search runs over many flags
        // at a time.
        auto lastClearIn = [&](int from, int to, int64_t before) {
            if (to <= from)
                return before;
            if (pieceClear[to - 1])
                return start + to - 1;
            const void* found = memrchr(pieceClear + from, 1, size_t(to - 1 - from));
            return found ? start + (static_cast<const uint8_t*>(found) - pieceClear) : before;
        };
        // The first output in [from, to) at which burstOver() holds, else to, following the clear
        // outputs before it: it is the first that lies further than unclearSamples beyond the
        // last clear one, so the stretches between are looked at from their ends.
        auto firstBurstOver = [&](int from, int to) {
            const auto overAfter = int64_t(unclearSamples) + 1;
            while (from < to) {
                const int64_t over = lastClear + overAfter - start;
                const auto last = int(std::clamp<int64_t>(over, from, to - 1));
                const int64_t clearAt = lastClearIn(from, last + 1, -1);
                if (clearAt < 0)
                    return over <= last ? last : to;
                lastClear = clearAt;
                from = int(clearAt - start) + 1;
            }
            return to;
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
            // Up to the next edge judged or the next position due the clock has nothing to do
            // but weigh the outputs, where the tones are weighed.
            const int edge = judgesEdges && nextEdge < edgeCount ? edges[size_t(nextEdge)] : size;
            const int stop = int(std::clamp<int64_t>(m_due - start, i, std::min(edge, size)));
            // Up to there no burst can end while the rate is nominal, so only the last clear
            // output among them is remembered; else, up to the first output that ends it.
            const int until = offNominal ? firstBurstOver(i, stop) : stop;
            if (!offNominal)
                lastClear = lastClearIn(i, stop, lastClear);
            if (gain != 1)
                for (int k = i; k < until; ++k)
                    weighInPlace(k);
            i = until;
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
                unclearSamples = BurstOverUnclearBits * m_bitSamples;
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

void BitClock::setRate(float bitsPerSample) {
    m_burstBitSamples =
        std::clamp(1.0 / bitsPerSample, m_nominalBitSamples * (1 - MaxRateDeviation),
                   m_nominalBitSamples * (1 + MaxRateDeviation));
    m_bitSamples = m_burstBitSamples;
    m_due = 0;
}

void BitClock::pause() {
    m_framer.carrierGone();
}

void BitClock::resume(int64_t position) {
    // After the long unclear stretch the next burst starts at the nominal rate, with no
    // character under way. The mark tone's turn per bit stays as the last burst left it: a
    // sender's tones drift alike from burst to burst, and the idle marks before a message are
    // too few to learn it from nothing. Nothing before position is read: the clock's outputs
    // there are stale.
    m_bitSamples = m_burstBitSamples = m_nominalBitSamples;
    m_runLength = 0;
    m_previousMark = 0;
    m_previousDifference = 0;
    m_clear = false;
    m_edges.clear();
    m_inCharacter = false;
    m_expecting = false;
    m_idleFrom = double(position) - m_centre;
    m_huntFrom = m_idleFrom + 1;
    m_due = 0;
}

void BitClock::act(int64_t position) {
    if (m_inCharacter) {
        const double last = correlatorAt(m_edge + MaxShiftBits * m_bitSamples, StopBit);
        if (outputBefore(last) + 1 <= position)
            readCharacter();
    }
    if (!m_inCharacter)
        hunt(position);
    m_due = nextDue();
}

int64_t BitClock::nextDue() const {
    // The first position at which act() would do anything, were nothing to change till then.
    auto after = [](double correlatorPosition) { return outputBefore(correlatorPosition) + 1; };
    if (m_inCharacter)
        return after(correlatorAt(m_edge + MaxShiftBits * m_bitSamples, StopBit));
    if (m_expecting)
        return after(correlatorAt(m_expectedEdge, 0));
    const int64_t idleBit = after(m_idleFrom + 0.5 * m_bitSamples + m_centre);
    // Edges before m_huntFrom go unjudged: the first one at or after it is judged first.
    for (const double edge : m_edges)
        if (edge >= m_huntFrom)
            return std::min(idleBit, after(correlatorAt(edge, 0)));
    return idleBit;
}

inline Correlation BitClock::readBit(double correlatorPosition) const {
    const int64_t before = outputBefore(correlatorPosition);
    const float share = float(correlatorPosition - double(before));
    // Every sum alike, each part of the complex ones on its own, side by side.
    using Sums = std::array<float, sizeof(Correlation) / sizeof(float)>;
    const auto a = std::bit_cast<Sums>(m_ring.correlations[CorrelationRing::slot(before)]);
    const auto b = std::bit_cast<Sums>(m_ring.correlations[CorrelationRing::slot(before + 1)]);
    Sums read;
    for (size_t i = 0; i < read.size(); ++i)
        read[i] = a[i] + share * (b[i] - a[i]);
    return std::bit_cast<Correlation>(read);
}

inline float BitClock::differenceAt(double correlatorPosition) const {
    const int64_t before = outputBefore(correlatorPosition);
    const float share = float(correlatorPosition - double(before));
    return between(m_ring.differences.data(), int(CorrelationRing::slot(before)), share);
}

void BitClock::hunt(int64_t position) {
    // A character that follows the last one directly begins where that one's timing says, which
    // a dozen bits tell better than one noisy crossing does.
    if (m_expecting) {
        const double middle = correlatorAt(m_expectedEdge, 0);
        if (outputBefore(middle) + 1 > position)
            return;
        m_expecting = false;
        if (differenceAt(middle) < 0) {
            m_inCharacter = true;
            m_expected = true;
            m_edge = m_expectedEdge;
            return;
        }
        m_huntFrom = m_expectedEdge + 0.5 * m_bitSamples;
    }
    while (!m_edges.empty() && m_edges.front() < m_huntFrom)
        m_edges.pop_front();
    // An edge opens a character where the start bit it begins reads as a space at its middle;
    // any other is a glitch in the marks.
    while (!m_edges.empty()) {
        const double edge = m_edges.front();
        const double middle = correlatorAt(edge, 0);
        if (outputBefore(middle) + 1 > position)
            break;
        m_edges.pop_front();
        if (differenceAt(middle) < 0) {
            m_inCharacter = true;
            m_expected = false;
            m_edge = edge;
            return;
        }
    }
    // The line between characters, bit by bit, as far as no edge still to be judged lies in it.
    for (;;) {
        const double middle = m_idleFrom + 0.5 * m_bitSamples;
        if (outputBefore(middle + m_centre) + 1 > position ||
            (!m_edges.empty() && m_edges.front() < middle))
            break;
        emitIdleBit(m_idleFrom + m_bitSamples);
    }
}

void BitClock::emitIdleBit(double end) {
    const Correlation bit = readBit(m_idleFrom + 0.5 * m_bitSamples + m_centre);
    m_framer.putIdleBit(bit.difference >= 0, bit.energy, nearestSample(end));
    m_idleFrom = end;
    followMarkTone(bit);
    // A long run of characters (a channel seizure reads as one) tells the sender's rate, as it
    // stood a few characters before the end: the end of a carrier pulls it. What a short run
    // taught the rate was its own.
    if (m_runLength >= RunForRate)
        m_burstBitSamples = m_recentRates[m_runLength % m_recentRates.size()];
    m_bitSamples = m_burstBitSamples;
    m_runLength = 0;
}

void BitClock::followMarkTone(const Correlation& bit) {
    // A steady mark tone off the mixer's own turns by the same angle every bit.
    if (bit.difference >= 0) {
        m_markTurn =
            (1 - MarkTurnSmoothing) * m_markTurn + times(bit.mark, std::conj(m_previousMark));
        m_previousMark = bit.mark;
    } else {
        m_previousMark = 0;
    }
}

// The clones as declared: a function with clones carries them on every declaration.
[[gnu::target_clones("avx2", "default")]] double
BitClock::clearestShift(const float* differences, double edge, double bitSamples, double centre) {
    // Every position of the search is taken as an offset from the edge's own sample: exact, and
    // positive, the earliest being half a bit less the largest shift after the edge. They go
    // bit by bit, in the order a timing's score adds them, every timing side by side, each stage
    // one plain loop over all of them, which the compiler vectorises (the ring's reads gathered
    // by hand); the scores add up all timings at once, each lane in the order of one timing's own
    // sum.
    const int64_t from = outputBefore(edge);
    std::array<double, Timings> shifts;
    std::array<double, Timings> edges;
    double shift = -MaxShiftBits;
    for (int timing = 0; timing < Timings; ++timing, shift += ShiftStepBits) {
        shifts[timing] = shift;
        edges[timing] = edge + shift * bitSamples;
    }
    std::array<double, CharacterBits> middles;
    for (int bit = 0; bit < CharacterBits; ++bit)
        middles[bit] = (ScoreOrder[bit] + 0.5) * bitSamples;
    std::array<double, Positions> offsets;
    for (int bit = 0; bit < CharacterBits; ++bit)
        for (int timing = 0; timing < Timings; ++timing)
            offsets[bit * Timings + timing] = edges[timing] + middles[bit] + centre - double(from);
    std::array<float, Positions> shares;
    std::array<int, Positions> outputs;
    const auto fromSlot = int(CorrelationRing::slot(from));
    for (int i = 0; i < Positions; ++i) {
        const auto whole = int(offsets[i]);
        shares[i] = float(offsets[i] - whole);
        outputs[i] = (fromSlot + whole) & (CorrelationRing::Size - 1);
    }
    constexpr int ScoreLanes = 16;
    static_assert(ScoreLanes >= Timings);
    std::array<float, Positions + ScoreLanes - Timings> read;
    readBetween(differences, outputs, shares, read.data());
    std::fill(read.begin() + Positions, read.end(), 0.0f);
    // Every timing's score at once, in lanes of a vector as wide as the timings round up to: the
    // last few lanes of each bit read on into the next bit's, and go nowhere.
    using Lanes [[gnu::vector_size(ScoreLanes * sizeof(float))]] = float;
    using LaneBits [[gnu::vector_size(ScoreLanes * sizeof(float))]] = uint32_t;
    Lanes scores;
    for (int bit = 0; bit < CharacterBits; ++bit) {
        Lanes row;
        std::memcpy(&row, &read[size_t(bit * Timings)], sizeof row);
        if (bit == 0)
            scores = row;
        else if (bit == 1)
            scores -= row;
        else
            scores += Lanes(LaneBits(row) & 0x7FFFFFFFu); // std::abs: the sign bit cleared
    }
    double bestShift = 0;
    float bestScore = -INFINITY;
    for (int timing = 0; timing < Timings; ++timing) {
        if (scores[timing] > bestScore) {
            bestScore = scores[timing];
            bestShift = shifts[timing];
        }
    }
    return bestShift;
}

void BitClock::readCharacter() {
    m_inCharacter = false;
    const double bestShift =
        clearestShift(m_ring.differences.data(), m_edge, m_bitSamples, m_centre);
    const double edge = m_edge + (m_expected ? ExpectedShiftShare : 1.0) * bestShift * m_bitSamples;
    if (differenceAt(correlatorAt(edge, 0)) >= 0) {
        // No start bit at any timing: the edge was a glitch; the line goes on as it was.
        m_huntFrom = m_edge + 0.5 * m_bitSamples;
        return;
    }
    std::array<Correlation, CharacterBits> bits;
    for (int bit = 0; bit < CharacterBits; ++bit)
        bits[bit] = readBit(correlatorAt(edge, bit));
    std::array<float, CharacterBits> margins;
    const unsigned sequence = readBits(edge, bits, margins, m_framer.heedsCharacter());
    std::array<float, CharacterBits> energies;
    std::array<int64_t, CharacterBits> ends;
    for (int bit = 0; bit < CharacterBits; ++bit) {
        energies[bit] = bits[bit].energy;
        ends[bit] = nearestSample(edge + (bit + 1) * m_bitSamples);
    }
    m_framer.putCharacter(sequence, margins, energies, ends);
    if (m_clear)
        observeBalance(bits, sequence);
    if (m_expected)
        followRate(bestShift);
    else
        m_runLength = 0;
    m_huntFrom = edge + HuntFromBits * m_bitSamples;
    m_idleFrom = edge + CharacterBits * m_bitSamples;
    m_expecting = true;
    m_expectedEdge = m_idleFrom;
}

unsigned BitClock::readBits(double edge, const std::array<Correlation, CharacterBits>& bits,
                            std::array<float, CharacterBits>& margins, bool heeded) const {
    // Each bit read on its own: the tone that was the stronger over it, and by how much.
    unsigned alone = 0;
    for (int bit = 0; bit < CharacterBits; ++bit) {
        if (bit > 0 && bits[bit].difference >= 0)
            alone |= 1u << (bit - 1);
        margins[bit] =
            bits[bit].energy > 0 ? std::abs(bits[bit].difference) / bits[bit].energy : 0.0f;
    }
    // Where the line holds no clear FSK there is no phase to follow.
    if (!m_clear)
        return alone;

    // A sender whose tones lie off the mixers' turns them as the character goes on, as much as
    // the idle marks before it turned from bit to bit.
    sequencelanes::Character character{bits, {}, m_jitterTurn};
    const float drift = std::arg(m_markTurn) / float(m_bitSamples);
    for (int bit = 1; bit < CharacterBits; ++bit) {
        const std::complex<float> back = std::polar(1.0f, -drift * float(bit * m_bitSamples));
        character.bits[bit].space = times(bits[bit].space, back);
        character.bits[bit].mark = times(bits[bit].mark, back);
    }
    // A change from space to mark at time t turns the mark tone's phase, as the mixers see it,
    // against the space tone's by the tones' difference times t; mark to space turns it back.
    for (int bit = 1; bit < CharacterBits; ++bit)
        character.turns[bit] =
            std::polar(1.0f, float(lessWholeTurns(m_toneStep * (edge + bit * m_bitSamples))));
    // Most of a character's bits are clear on their own; only the least clear few are tried both
    // ways, every combination of them, as the sequence that fits best may turn any of them.
    // The bits by clarity, the least clear first; only the first TriedBits places are read.
    std::array<int, CharacterBits - 1> byClarity;
    for (int bit = 1; bit < CharacterBits; ++bit)
        byClarity[bit - 1] = bit;
    // Each bit's place among them by clarity, from how many are less clear. Where every two
    // differ, that is the order std::partial_sort gives, without its branches; where any two are
    // equal (or no margin at all), the order among equals is std::partial_sort's own.
    std::array<int, CharacterBits> lessClear{};
    for (int bit = 1; bit < CharacterBits; ++bit)
        for (int other = 1; other < CharacterBits; ++other)
            lessClear[bit] += margins[other] < margins[bit] ? 1 : 0;
    int ordered = 0;
    for (int bit = 1; bit < CharacterBits; ++bit)
        ordered += lessClear[bit];
    if (ordered == (CharacterBits - 1) * (CharacterBits - 2) / 2) {
        for (int bit = 1; bit < CharacterBits; ++bit)
            if (lessClear[bit] < TriedBits)
                byClarity[lessClear[bit]] = bit;
    } else {
        std::partial_sort(byClarity.begin(), byClarity.begin() + TriedBits, byClarity.end(),
                          [&](int a, int b) { return margins[a] < margins[b]; });
    }
    unsigned triedMask = 0; // bit b - 1 for each tried bit b
    for (int i = 0; i < TriedBits; ++i)
        triedMask |= 1u << (byClarity[i] - 1);
    // Each kind in the order they come, in loops of a fixed length, which no branch on which bit
    // is which mispredicts.
    std::array<int, TriedBits> positions;
    unsigned rest = triedMask;
    for (int& position : positions) {
        position = std::countr_zero(rest) + 1;
        rest &= rest - 1;
    }
    std::array<int, sequencelanes::ClearBits> clearBits;
    rest = ~triedMask & ((1u << (CharacterBits - 1)) - 1);
    for (int& position : clearBits) {
        position = std::countr_zero(rest) + 1;
        rest &= rest - 1;
    }
    std::array<float, sequencelanes::Lanes> strengths;
    sequencelanes::readCombinations(character, alone, positions, strengths);
    // The combinations share their readings as far as the first bit they differ in. Among equals
    // the first stands, in the order in which the turns of the least clear bits count first: the
    // combinations by rank, rank r turning byClarity[i] where it has 1 << i.
    std::array<unsigned, CharacterBits> combinationFlags{};
    for (int k = 0; k < TriedBits; ++k)
        combinationFlags[positions[k]] = 1u << k;
    std::array<unsigned, sequencelanes::Lanes> byRank;
    byRank[0] = 0;
    for (int i = 0; i < TriedBits; ++i)
        for (unsigned rank = 0; rank < (1u << i); ++rank)
            byRank[rank | (1u << i)] = byRank[rank] | combinationFlags[byClarity[i]];
    // The strongest; the sequence read bit by bit stands where none has a strength.
    float best = -1;
    unsigned bestCombination = 0;
    for (const unsigned combination : byRank) {
        if (strengths[combination] > best) {
            best = strengths[combination];
            bestCombination = combination;
        }
    }
    unsigned bestSequence = alone;
    for (int k = 0; k < TriedBits; ++k)
        if ((bestCombination >> k) & 1)
            bestSequence ^= 1u << (positions[k] - 1);
    // The sequence still tells the balance of the tones; its margins go nowhere.
    if (!heeded)
        return bestSequence;
    // A bit's margin: how much weaker the best reading with that bit the other way is than the
    // best with it as in the best sequence, of every sequence read, against the bit's own two
    // tones, so that it reads like the margin of a bit read on its own. The sequences read are
    // the combinations, and the best one with each clear bit turned on its own (from which the
    // tried bits' readings as in the best sequence and the clear bits' both ways come).
    float strongestCombination = 0;
    for (const float strength : strengths)
        strongestCombination = std::max(strongestCombination, strength);
    // Each tried bit turned or not. Unrolled, each slot is a tried bit's own and stays in a
    // register.
    std::array<std::array<float, 2>, TriedBits> byTurn{};
#pragma GCC unroll 4
    for (int k = 0; k < TriedBits; ++k) {
        for (unsigned combination = 0; combination < sequencelanes::Lanes; ++combination) {
            float& slot = byTurn[k][(combination >> k) & 1];
            slot = std::max(slot, strengths[combination]);
        }
    }
    std::array<float, sequencelanes::ClearBits> turned;
    sequencelanes::readEachTurned(character, bestSequence, clearBits, turned);
    float strongestTurned = 0;
    for (const float strength : turned)
        strongestTurned = std::max(strongestTurned, strength);
    std::array<float, CharacterBits> asBest;
    std::array<float, CharacterBits> otherWay;
    for (int k = 0; k < TriedBits; ++k) {
        const unsigned bestTurn = (bestCombination >> k) & 1;
        asBest[positions[k]] = std::max(byTurn[k][bestTurn], strongestTurned);
        otherWay[positions[k]] = byTurn[k][bestTurn ^ 1];
    }
    for (int j = 0; j < sequencelanes::ClearBits; ++j) {
        float strongest = strongestCombination;
        for (int i = 0; i < sequencelanes::ClearBits; ++i)
            if (i != j)
                strongest = std::max(strongest, turned[i]);
        asBest[clearBits[j]] = strongest;
        otherWay[clearBits[j]] = std::max(0.0f, turned[j]);
    }
    // The start bit opened the character and keeps its own.
    for (int bit = 1; bit < CharacterBits; ++bit) {
        const Correlation& turnedBack = character.bits[bit];
        const float tones = magnitude(turnedBack.space) + magnitude(turnedBack.mark);
        margins[bit] =
            tones > 0 ? std::min(1.0f, std::abs(asBest[bit] - otherWay[bit]) / tones) : 0.0f;
    }
    return bestSequence;
}

void BitClock::observeBalance(const std::array<Correlation, CharacterBits>& bits,
                              unsigned sequence) {
    // Each correlator's mean energy over a mark bit and over a space bit, what it holds of its
    // own tone and what leaks in of the other's; only bits between two of the same tone, as a
    // tone change beside a bit lets the other tone into the window.
    const unsigned values = sequence << 1; // the start bit is a space
    std::array<float, 2> mark{};
    std::array<float, 2> space{};
    std::array<int, 2> count{};
    for (int bit = 1; bit + 1 < CharacterBits; ++bit) {
        const unsigned value = (values >> bit) & 1;
        if (((values >> (bit - 1)) & 1) != value || ((values >> (bit + 1)) & 1) != value)
            continue;
        mark[value] += std::norm(bits[bit].mark);
        space[value] += std::norm(bits[bit].space);
        ++count[value];
    }
    if (count[0] > 0 && count[1] > 0)
        m_balance.observe(mark[0] / float(count[0]) + mark[1] / float(count[1]),
                          space[0] / float(count[0]) + space[1] / float(count[1]));
}

void BitClock::followRate(double shiftBits) {
    // Only characters in a clear signal may move the rate: noise and speech would walk it away
    // from the sender's.
    if (!m_clear)
        return;
    m_recentRates[m_runLength++ % m_recentRates.size()] = m_bitSamples;
    m_bitSamples = std::clamp(m_bitSamples * (1 + ExpectedRateShare * shiftBits / CharacterBits),
                              m_nominalBitSamples * (1 - MaxRateDeviation),
                              m_nominalBitSamples * (1 + MaxRateDeviation));
}

} // namespace lineaudio
