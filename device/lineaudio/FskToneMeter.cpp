#include "device/lineaudio/FskToneMeter.h"

#include "device/lineaudio/SoftFskReceiver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <numeric>
#include <vector>

namespace lineaudio {

namespace {

// How far, in samples, the bits may lie from where the receiver placed them.
constexpr int MaxShift = int(ToneMeasurementReach) - 2;
constexpr size_t Shifts = 2 * MaxShift + 1;
// Samples this close to a bit's edges are left out of the tones' turn: the tone there belongs
// half to the neighbouring bit.
constexpr double EdgeSamples = 1.0;
// Fewer pairs of equal bits than this leave a tone's turn to noise.
constexpr int MinPairs = 8;

// std::floor(x) as a whole number, for x within any stream's length: without the call, which
// the baseline instruction set cannot inline and which costs the fit below more than its sums.
int64_t floorOf(double x) {
    const auto truncated = int64_t(x);
    return double(truncated) > x ? truncated - 1 : truncated;
}

uint8_t checksumOf(const QByteArray& bytes) {
    unsigned sum = 0;
    for (const char byte : bytes)
        sum += uint8_t(byte);
    return uint8_t(0x100 - (sum & 0xFF));
}

// The message's bits as sent: per character a start bit, eight data bits (lowest first), a stop
// bit; the checksum last. A byte a bit, so that the fit below reads each without a shift.
std::vector<uint8_t> bitsOf(const ReceivedMessage& message) {
    QByteArray characters = message.bytes;
    characters.append(char(checksumOf(message.bytes)));
    std::vector<uint8_t> bits;
    for (const char character : characters) {
        bits.push_back(false);
        for (int i = 0; i < 8; ++i)
            bits.push_back((uint8_t(character) >> i) & 1);
        bits.push_back(true);
    }
    return bits;
}

// One tone's complex value as two doubles side by side, real and imaginary, each summed as its
// part of a std::complex would be.
using Two = double __attribute__((vector_size(16)));

// Both tones' values, real and imaginary, in the order of Tones, as one vector: what AVX
// computes on at once. Or four shifts side by side in its lanes, each lane computing as its shift
// would on its own.
using Four = double __attribute__((vector_size(32)));

// The line mixed down at the mark and at the space tone (or the mixers themselves).
struct Tones {
    Two mark;
    Two space;
    const Two& operator[](int tone) const { return tone == 0 ? mark : space; }
};

// The mark's and the space's mixers, side by side, over the samples after which both repeat,
// which keeps their phase exact however far the stream has run; and the mixers at twice the
// tones, for each tone's mirror image.
class Mixers {
public:
    Mixers(int markHz, int spaceHz) {
        const int markPeriod = SampleRate / std::gcd(SampleRate, markHz);
        const int spacePeriod = SampleRate / std::gcd(SampleRate, spaceHz);
        const std::vector<std::complex<double>> mark = mixer(markHz, markPeriod);
        const std::vector<std::complex<double>> space = mixer(spaceHz, spacePeriod);
        for (int n = 0; n < std::lcm(markPeriod, spacePeriod); ++n) {
            const std::complex<double> m = mark[size_t(n % markPeriod)];
            const std::complex<double> s = space[size_t(n % spacePeriod)];
            const std::complex<double> mirrorM = m * m;
            const std::complex<double> mirrorS = s * s;
            m_tones.push_back({Two{m.real(), m.imag()}, Two{s.real(), s.imag()}});
            m_mirrors.push_back(
                {Two{mirrorM.real(), mirrorM.imag()}, Two{mirrorS.real(), mirrorS.imag()}});
        }
    }
    size_t phaseAt(int64_t position) const { return size_t(position % int64_t(m_tones.size())); }
    size_t period() const { return m_tones.size(); }
    const Tones& tones(size_t phase) const { return m_tones[phase]; }
    const Tones& mirrors(size_t phase) const { return m_mirrors[phase]; }

private:
    static std::vector<std::complex<double>> mixer(int frequencyHz, int period) {
        std::vector<std::complex<double>> mixer;
        for (int n = 0; n < period; ++n)
            mixer.push_back(std::polar(1.0, -2 * std::numbers::pi * frequencyHz * n / SampleRate));
        return mixer;
    }

    std::vector<Tones> m_tones;
    std::vector<Tones> m_mirrors;
};

// The running sums of count samples of the line mixed down at both tones, the first sample at
// the mixers' phase, and of the mixers at twice the tones over the same samples: entry n holds
// the samples before n. The mixers are taken in runs up to their period's end, each without a
// check for the wrap. Both tones' real and imaginary parts are four plain sums, which the
// compiler puts in one vector where AVX has room for them.
[[gnu::target_clones("avx2", "default")]] void mixDown(const float* line, size_t count,
                                                       const Mixers& mixers, size_t phase,
                                                       Tones* sums, Tones* mirrorSums) {
    std::array<double, 4> sum{};
    std::array<double, 4> mirrorSum{};
    sums[0] = Tones{};
    mirrorSums[0] = Tones{};
    for (size_t n = 0; n < count; phase = 0) {
        const size_t run = std::min(count - n, mixers.period() - phase);
        const Tones* mixer = &mixers.tones(phase);
        const Tones* mirror = &mixers.mirrors(phase);
        for (size_t i = 0; i < run; ++i, ++n) {
            const double sample = line[n];
            sum[0] += sample * mixer[i].mark[0];
            sum[1] += sample * mixer[i].mark[1];
            sum[2] += sample * mixer[i].space[0];
            sum[3] += sample * mixer[i].space[1];
            sums[n + 1].mark[0] = sum[0];
            sums[n + 1].mark[1] = sum[1];
            sums[n + 1].space[0] = sum[2];
            sums[n + 1].space[1] = sum[3];
            mirrorSum[0] += mirror[i].mark[0];
            mirrorSum[1] += mirror[i].mark[1];
            mirrorSum[2] += mirror[i].space[0];
            mirrorSum[3] += mirror[i].space[1];
            mirrorSums[n + 1].mark[0] = mirrorSum[0];
            mirrorSums[n + 1].mark[1] = mirrorSum[1];
            mirrorSums[n + 1].space[0] = mirrorSum[2];
            mirrorSums[n + 1].space[1] = mirrorSum[3];
        }
    }
}

// The line between two positions mixed down at both tones, summed from the first position up to
// any other; and the mixers at twice the tones, for each tone's mirror image, summed alike.
class MixedLine {
public:
    // line: count samples from position from on.
    MixedLine(const float* line, size_t count, int64_t from, const Mixers& mixers)
        : m_from(from)
        // Every entry is written before any is read: the memory is not zeroed first, which
        // cost a third of the pass.
        , m_sums(new Tones[count + 1])
        , m_mirrorSums(new Tones[count + 1]) {
        mixDown(line, count, mixers, mixers.phaseAt(from), m_sums.get(), m_mirrorSums.get());
    }
    // Both tones' sums over the samples from the first position up to position.
    const Tones& sumsTo(int64_t position) const { return m_sums[size_t(position - m_from)]; }
    // The same for the position entry samples past the first.
    const Tones& sumsAt(size_t entry) const { return m_sums[entry]; }
    // Both mirror images' sums over the samples from the first position up to position.
    const Tones& mirrorSumsTo(int64_t position) const {
        return m_mirrorSums[size_t(position - m_from)];
    }
    int64_t from() const { return m_from; }

private:
    int64_t m_from;
    std::unique_ptr<Tones[]> m_sums;
    std::unique_ptr<Tones[]> m_mirrorSums;
};

// A tone's phasor over the samples from `from` up to `to`, from both sums at either end. A real
// tone mixes down into the tone itself and its mirror image; over a bit's few samples the image
// does not sum away, so it is taken out.
std::complex<double> phasor(const Tones& lineFrom, const Tones& lineTo, const Tones& mirrorFrom,
                            const Tones& mirrorTo, int tone, double n) {
    const Two lineSum = lineTo[tone] - lineFrom[tone];
    const Two mirrorSum = mirrorTo[tone] - mirrorFrom[tone];
    const std::complex<double> z(lineSum[0], lineSum[1]);
    const std::complex<double> mirror(mirrorSum[0], mirrorSum[1]);
    return (z * n - std::conj(z) * mirror) / (n * n - std::norm(mirror));
}

// Bits laid onto the line: bit k runs from begin + k * length on.
struct Placement {
    double begin;
    double length;
};

// How far each bit placement fits the line: the energy of each bit's own tone less the other's,
// summed over the bits. Four shifts at once in the lanes of a vector, bit after bit, and the
// shifts left over one by one; each bit's sums are read at once as four doubles, so that a
// shift's energies take a handful of vector operations. Every shift sums as it would on its own.
// signs: per bit, 1 for a mark, -1 for a space.
// begins: where each shift places the first bit; length: the bits' length, which they share.
[[gnu::target_clones("avx2", "default")]] std::array<double, Shifts>
fits(const MixedLine& line, const std::vector<double>& signs,
     const std::array<double, Shifts>& begins, double length) {
    // Where the sums start, so that a place on the line becomes an entry among them. A place
    // less the start is exact: the start is a whole number, not negative and not past the
    // place, so the distance is a whole multiple of the place's unit in the last place and no
    // larger than the place. Cut to a whole number, that distance is the entry of the place's
    // floor.
    const double from = double(line.from());
    std::array<double, Shifts> fitOf;
    constexpr size_t Fours = Shifts / 4;
    using Entries = int32_t __attribute__((vector_size(16)));
    for (size_t four = 0; four < Fours; ++four) {
        Four fourBegins;
        std::memcpy(&fourBegins, &begins[4 * four], sizeof fourBegins);
        // Both tones' sums up to where each shift's last bit ended.
        std::array<Four, 4> ended;
        for (size_t lane = 0; lane < 4; ++lane)
            std::memcpy(&ended[lane], &line.sumsTo(floorOf(begins[4 * four + lane] + 0.5)),
                        sizeof ended[lane]);
        Four sums{};
        for (size_t k = 0; k < signs.size(); ++k) {
            // Bit k ends this far past each shift's first bit, alike for all of them.
            const double end = double(k + 1) * length;
            const Entries entries = __builtin_convertvector(fourBegins + end + 0.5 - from, Entries);
            // Per shift, the bit's mark and space sums, real and imaginary, squared.
            std::array<Four, 4> squares;
            for (size_t lane = 0; lane < 4; ++lane) {
                Four sum;
                std::memcpy(&sum, &line.sumsAt(size_t(entries[lane])), sizeof sum);
                const Four bit = sum - ended[lane];
                squares[lane] = bit * bit;
                ended[lane] = sum;
            }
            // Each shift's real part squared plus its imaginary part squared: the first two
            // shifts' marks, then their spaces; the same for the last two.
            const Four first = __builtin_shufflevector(squares[0], squares[1], 0, 4, 2, 6) +
                               __builtin_shufflevector(squares[0], squares[1], 1, 5, 3, 7);
            const Four last = __builtin_shufflevector(squares[2], squares[3], 0, 4, 2, 6) +
                              __builtin_shufflevector(squares[2], squares[3], 1, 5, 3, 7);
            const Four marks = __builtin_shufflevector(first, last, 0, 1, 4, 5);
            const Four spaces = __builtin_shufflevector(first, last, 2, 3, 6, 7);
            // Times one or minus one, exact either way: the bits are random, a branch on them
            // is mispredicted half the time.
            sums += (marks - spaces) * signs[k];
        }
        std::memcpy(&fitOf[4 * four], &sums, sizeof sums);
    }
    // The shifts the fours leave over, each lane's steps on one shift.
    for (size_t shift = 4 * Fours; shift < Shifts; ++shift) {
        Four ended;
        std::memcpy(&ended, &line.sumsTo(floorOf(begins[shift] + 0.5)), sizeof ended);
        double sum = 0;
        for (size_t k = 0; k < signs.size(); ++k) {
            const double end = double(k + 1) * length;
            Four bitSums;
            std::memcpy(&bitSums, &line.sumsAt(size_t(int64_t(begins[shift] + end + 0.5 - from))),
                        sizeof bitSums);
            const Four bit = bitSums - ended;
            const Four squares = bit * bit;
            sum += ((squares[0] + squares[1]) - (squares[2] + squares[3])) * signs[k];
            ended = bitSums;
        }
        fitOf[shift] = sum;
    }
    return fitOf;
}

} // namespace

std::optional<FskTones> measureFskTones(const LineHistory& line, const ReceivedMessage& message) {
    if (!message.intact || message.standard == ClipStandard::Dtmf || message.bytes.isEmpty())
        return std::nullopt;
    const std::vector<uint8_t> bits = bitsOf(message);
    const int count = int(bits.size());
    // The receiver places the message from the end of its first start bit to the end of its
    // last stop bit.
    const double length = double(message.endSample - message.startSample) / (count - 1);
    const double begin = double(message.startSample) - length;
    const int64_t from = int64_t(std::floor(begin)) - MaxShift - 1;
    const int64_t to = message.endSample + ToneMeasurementReach;
    if (!(length > 2 * EdgeSamples + 1) || !line.holds(from, to))
        return std::nullopt;

    const FskModem etsi = fskModemFor(ClipStandard::EtsiFsk);
    const FskModem bell = fskModemFor(ClipStandard::BellFsk);
    // Halfway between the two standards' tones: each standard's tone turns its own way off it,
    // and both fit the bits alike.
    const int markHz = (etsi.markHz + bell.markHz) / 2;
    const int spaceHz = (etsi.spaceHz + bell.spaceHz) / 2;
    static const Mixers mixers(markHz, spaceHz);
    // Not zeroed first either: the read fills it.
    const std::unique_ptr<float[]> heard(new float[size_t(to - from)]);
    line.read(from, int(to - from), heard.get());
    const MixedLine mixed(heard.get(), size_t(to - from), from, mixers);

    // The receiver placed the bits to within a few samples: move them to where they fit best.
    std::vector<double> signs;
    for (const uint8_t bit : bits)
        signs.push_back(bit ? 1.0 : -1.0);
    std::array<double, Shifts> begins;
    for (size_t s = 0; s < Shifts; ++s)
        begins[s] = begin + (int(s) - MaxShift);
    const std::array<double, Shifts> fitOf = fits(mixed, signs, begins, length);
    Placement placement{begin, length};
    double bestFit = -std::numeric_limits<double>::infinity();
    for (size_t s = 0; s < Shifts; ++s) {
        if (fitOf[s] > bestFit) {
            bestFit = fitOf[s];
            placement = {begins[s], length};
        }
    }

    std::complex<double> markTurn;
    std::complex<double> spaceTurn;
    int markPairs = 0;
    int spacePairs = 0;
    std::complex<double> previous;
    for (int k = 0; k < count; ++k) {
        const double starts = placement.begin + k * placement.length;
        const auto a = int64_t(std::ceil(starts + EdgeSamples));
        const auto b = int64_t(std::floor(starts + placement.length - EdgeSamples));
        const std::complex<double> tone =
            phasor(mixed.sumsTo(a), mixed.sumsTo(b), mixed.mirrorSumsTo(a), mixed.mirrorSumsTo(b),
                   bits[k] ? 0 : 1, double(b - a));
        if (k > 0 && bits[k] == bits[k - 1]) {
            (bits[k] ? markTurn : spaceTurn) += tone * std::conj(previous);
            ++(bits[k] ? markPairs : spacePairs);
        }
        previous = tone;
    }
    if (markPairs < MinPairs || spacePairs < MinPairs)
        return std::nullopt;
    // A tone off the mixer by f turns by 2 pi f times one bit's duration from bit to bit.
    const double perHz = 2 * std::numbers::pi * placement.length / SampleRate;
    return FskTones{float(markHz + std::arg(markTurn) / perHz),
                    float(spaceHz + std::arg(spaceTurn) / perHz)};
}

ClipStandard standardOfTones(const FskTones& tones) {
    const FskModem etsi = fskModemFor(ClipStandard::EtsiFsk);
    const FskModem bell = fskModemFor(ClipStandard::BellFsk);
    const float between = tones.spaceHz - tones.markHz;
    const float etsiBetween = float(etsi.spaceHz - etsi.markHz);
    const float bellBetween = float(bell.spaceHz - bell.markHz);
    return std::abs(between - etsiBetween) <= std::abs(between - bellBetween)
               ? ClipStandard::EtsiFsk
               : ClipStandard::BellFsk;
}

} // namespace lineaudio
