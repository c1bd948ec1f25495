#pragma once

#include "linesim/Message.h"
#include "linesim/Signal.h"

#include <vector>

// Phase-continuous 1200 bit/s FSK as ITU-T V.23 (ETSI caller ID) and Bell 202 (Telcordia caller
// ID) send it: a burst is a list of segments (channel seizure, marks, characters, carrier off),
// each with its own timing, tones and level, so that a test can build the bursts real lines send.
namespace linesim {

enum class FskModem { V23, Bell202 };

struct FskTones {
    double markHz = 0;
    double spaceHz = 0;
};
FskTones tonesOf(FskModem modem);

constexpr double FskBitRate = 1200;
constexpr double DefaultFskLevelDbm0 = -12;

// Bits a burst's parts carry, as ETSI EN 300 659 and Telcordia GR-30 give them.
constexpr int SeizureBits = 300;
constexpr int MarkBits = 180;
// A message without channel seizure (after an alert) starts after this many marks, or 55 at the
// least a sender may send.
constexpr int SeizurelessMarkBits = 80;
constexpr int ShortMarkBits = 55;
constexpr int ClosingMarkBits = 8;

struct SegmentOptions {
    double bitRateOffset = 0; // fraction of 1200 bit/s: -0.01 is 1 % slow
    double toneOffsetHz = 0;  // on both tones
    double levelDbm0 = DefaultFskLevelDbm0;
    double phaseJumpRadians = 0;            // at the segment's start
    int extraMarkBitsBetweenCharacters = 0; // characters only
};

struct FskSegment {
    enum class Kind { Seizure, Marks, Characters, CarrierOff };
    Kind kind = Kind::Marks;
    int bits = 0;            // seizure and marks
    Bytes bytes;             // characters
    double milliseconds = 0; // carrier off
    SegmentOptions options;
};

// Alternating bits, space first.
FskSegment seizure(int bits = SeizureBits, SegmentOptions options = {});
FskSegment marks(int bits, SegmentOptions options = {});
// Each byte as start bit (space), 8 data bits LSB first, stop bit (mark).
FskSegment characters(Bytes bytes, SegmentOptions options = {});
FskSegment carrierOff(double milliseconds);

// Seizure, marks, the message with its checksum, closing marks: a burst as an exchange sends it
// after the first ring (or before it).
std::vector<FskSegment> standardBurst(const Bytes& message, SegmentOptions options = {});
// Marks and the message with its checksum: a burst after an alerting signal.
std::vector<FskSegment> seizurelessBurst(const Bytes& message, int markBits = SeizurelessMarkBits,
                                         SegmentOptions options = {});

Signal fskBurst(FskModem modem, const std::vector<FskSegment>& segments, int sampleRate);

} // namespace linesim
