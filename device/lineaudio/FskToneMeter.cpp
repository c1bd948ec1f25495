#include "device/lineaudio/FskToneMeter.h"

#include "device/lineaudio/SoftFskReceiver.h"

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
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

// The line between two positions mixed down at one tone, summed from the first position up to
// any other.
class MixedLine {
public:
    // line: the samples from position from on.
    MixedLine(const std::vector<float>& line, int64_t from, int frequencyHz)
        : m_from(from) {
        // The mixer repeats after this many samples, which keeps its phase exact however far
        // the stream has run.
        const int period = SampleRate / std::gcd(SampleRate, frequencyHz);
        std::vector<std::complex<double>> mixer;
        std::vector<std::complex<double>> mirrorMixer;
        for (int n = 0; n < period; ++n) {
            mixer.push_back(std::polar(1.0, -2 * std::numbers::pi * frequencyHz * n / SampleRate));
            mirrorMixer.push_back(mixer.back() * mixer.back());
        }
        // Running sums from the first sample: entry n holds the samples before n.
        m_line.open(line.size() + 1);
        m_mirror.open(line.size() + 1);
        std::complex<double> lineSum;
        std::complex<double> mirrorSum;
        m_line.set(0, lineSum);
        m_mirror.set(0, mirrorSum);
        auto phase = size_t(from % period);
        for (size_t n = 0; n < line.size(); ++n) {
            lineSum += double(line[n]) * mixer[phase];
            mirrorSum += mirrorMixer[phase];
            m_line.set(n + 1, lineSum);
            m_mirror.set(n + 1, mirrorSum);
            phase = phase + 1 == size_t(period) ? 0 : phase + 1;
        }
    }
    // The line mixed down and summed over the samples from `from` up to `to`.
    std::complex<double> sum(int64_t from, int64_t to) const { return between(m_line, from, to); }
    // The tone's phasor over those samples. A real tone mixes down into the tone itself and its
    // mirror image; over a bit's few samples the image does not sum away, so it is taken out.
    std::complex<double> phasor(int64_t from, int64_t to) const {
        const std::complex<double> z = sum(from, to);
        const std::complex<double> mirror = between(m_mirror, from, to);
        const double n = double(to - from);
        return (z * n - std::conj(z) * mirror) / (n * n - std::norm(mirror));
    }

private:
    // Complex sums kept as their parts, so that the memory for them is not zeroed first: every
    // entry is written once before any is read, and zeroing cost a third of the pass.
    class Sums {
    public:
        void open(size_t count) { m_parts.reset(new double[2 * count]); }
        void set(size_t n, std::complex<double> sum) {
            m_parts[2 * n] = sum.real();
            m_parts[2 * n + 1] = sum.imag();
        }
        std::complex<double> at(size_t n) const { return {m_parts[2 * n], m_parts[2 * n + 1]}; }

    private:
        std::unique_ptr<double[]> m_parts;
    };

    std::complex<double> between(const Sums& sums, int64_t from, int64_t to) const {
        return sums.at(size_t(to - m_from)) - sums.at(size_t(from - m_from));
    }

    int64_t m_from;
    Sums m_line;
    Sums m_mirror; // the mixer at twice the tone, for the image
};

// Bits laid onto the line: bit k runs from begin + k * length on.
struct Placement {
    double begin;
    double length;
};

// How far each bit placement fits the line: the energy of each bit's own tone less the other's,
// summed over the bits. All shifts at once, each summing in its own order, so that the shifts'
// sums run side by side instead of each waiting on its last addition.
// signs: per bit, 1 for a mark, -1 for a space.
// begins: where each shift places the first bit; length: the bits' length, which they share.
std::array<double, Shifts> fits(const MixedLine& mark, const MixedLine& space,
                                const std::vector<double>& signs,
                                const std::array<double, Shifts>& begins, double length) {
    std::array<double, Shifts> sums{};
    std::array<int64_t, Shifts> from;
    for (size_t s = 0; s < Shifts; ++s)
        from[s] = floorOf(begins[s] + 0.5);
    for (size_t k = 0; k < signs.size(); ++k) {
        // Bit k ends this far past each shift's first bit, alike for all of them.
        const double end = double(k + 1) * length;
        for (size_t s = 0; s < Shifts; ++s) {
            const int64_t to = floorOf(begins[s] + end + 0.5);
            const double difference =
                std::norm(mark.sum(from[s], to)) - std::norm(space.sum(from[s], to));
            // Times one or minus one, exact either way: the bits are random, a branch on them
            // is mispredicted half the time.
            sums[s] += difference * signs[k];
            from[s] = to;
        }
    }
    return sums;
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
    std::vector<float> heard(size_t(to - from));
    line.read(from, int(to - from), heard.data());
    const MixedLine mark(heard, from, markHz);
    const MixedLine space(heard, from, spaceHz);

    // The receiver placed the bits to within a few samples: move them to where they fit best.
    std::vector<double> signs;
    for (const uint8_t bit : bits)
        signs.push_back(bit ? 1.0 : -1.0);
    std::array<double, Shifts> begins;
    for (size_t s = 0; s < Shifts; ++s)
        begins[s] = begin + (int(s) - MaxShift);
    const std::array<double, Shifts> fitOf = fits(mark, space, signs, begins, length);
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
        const std::complex<double> tone = bits[k] ? mark.phasor(a, b) : space.phasor(a, b);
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
