#include "linesim/FskTransmitter.h"

#include <cmath>
#include <numbers>

namespace linesim {

namespace {

// One stretch of constant tone (or of silence, amplitude 0) with its own length in seconds.
struct Piece {
    double hz = 0;
    double seconds = 0;
    double amplitude = 0;
    double phaseJump = 0;
};

class PieceList {
public:
    PieceList(FskModem modem, const SegmentOptions& options)
        : m_tones(tonesOf(modem))
        , m_options(options)
        , m_bitSeconds(1 / (FskBitRate * (1 + options.bitRateOffset))) {}

    void bit(bool mark) {
        const double hz = (mark ? m_tones.markHz : m_tones.spaceHz) + m_options.toneOffsetHz;
        m_pieces.push_back({hz, m_bitSeconds, sineAmplitude(m_options.levelDbm0), nextJump()});
    }
    void silence(double seconds) { m_pieces.push_back({0, seconds, 0, nextJump()}); }

    std::vector<Piece> take() { return std::move(m_pieces); }

private:
    // The segment's phase jump comes with its first piece.
    double nextJump() const { return m_pieces.empty() ? m_options.phaseJumpRadians : 0; }

    FskTones m_tones;
    SegmentOptions m_options;
    double m_bitSeconds;
    std::vector<Piece> m_pieces;
};

std::vector<Piece> piecesOf(FskModem modem, const FskSegment& segment) {
    PieceList list(modem, segment.options);
    switch (segment.kind) {
    case FskSegment::Kind::Seizure:
        for (int i = 0; i < segment.bits; ++i)
            list.bit(i % 2 == 1);
        break;
    case FskSegment::Kind::Marks:
        for (int i = 0; i < segment.bits; ++i)
            list.bit(true);
        break;
    case FskSegment::Kind::Characters:
        for (uint8_t byte : segment.bytes) {
            list.bit(false);
            for (int b = 0; b < 8; ++b)
                list.bit((byte >> b) & 1);
            list.bit(true);
            for (int i = 0; i < segment.options.extraMarkBitsBetweenCharacters; ++i)
                list.bit(true);
        }
        break;
    case FskSegment::Kind::CarrierOff:
        list.silence(segment.milliseconds / 1000);
        break;
    }
    return list.take();
}

} // namespace

FskTones tonesOf(FskModem modem) {
    return modem == FskModem::V23 ? FskTones{1300, 2100} : FskTones{1200, 2200};
}

FskSegment seizure(int bits, SegmentOptions options) {
    return {FskSegment::Kind::Seizure, bits, {}, 0, options};
}

FskSegment marks(int bits, SegmentOptions options) {
    return {FskSegment::Kind::Marks, bits, {}, 0, options};
}

FskSegment characters(Bytes bytes, SegmentOptions options) {
    return {FskSegment::Kind::Characters, 0, std::move(bytes), 0, options};
}

FskSegment carrierOff(double milliseconds) {
    return {FskSegment::Kind::CarrierOff, 0, {}, milliseconds, {}};
}

std::vector<FskSegment> standardBurst(const Bytes& message, SegmentOptions options) {
    return {seizure(SeizureBits, options), marks(MarkBits, options),
            characters(withChecksum(message), options), marks(ClosingMarkBits, options)};
}

std::vector<FskSegment> seizurelessBurst(const Bytes& message, int markBits,
                                         SegmentOptions options) {
    return {marks(markBits, options), characters(withChecksum(message), options),
            marks(ClosingMarkBits, options)};
}

// Each piece's phase runs on from where the last one ended, so the tone never jumps unless a
// segment asks for it; samples are taken at their own instants, so a bit may end between two.
Signal fskBurst(FskModem modem, const std::vector<FskSegment>& segments, int sampleRate) {
    std::vector<Piece> pieces;
    double total = 0;
    for (const FskSegment& segment : segments)
        for (const Piece& piece : piecesOf(modem, segment)) {
            pieces.push_back(piece);
            total += piece.seconds;
        }
    Signal signal(size_t(std::ceil(total * sampleRate)));
    double start = 0;
    double phase = 0;
    size_t n = 0;
    for (const Piece& piece : pieces) {
        phase += piece.phaseJump;
        const double end = start + piece.seconds;
        for (; n < signal.size() && double(n) / sampleRate < end; ++n)
            signal[n] = piece.amplitude * std::sin(phase + 2 * std::numbers::pi * piece.hz *
                                                               (double(n) / sampleRate - start));
        phase = std::fmod(phase + 2 * std::numbers::pi * piece.hz * piece.seconds,
                          2 * std::numbers::pi);
        start = end;
    }
    return signal;
}

} // namespace linesim
