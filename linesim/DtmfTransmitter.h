#pragma once

#include "linesim/Signal.h"

#include <string_view>
#include <vector>

// DTMF digits with the ITU-T Q.23 frequencies, with the timing, levels, twist and frequency
// deviation of each digit under the test's control, as DTMF caller ID (ETSI ES 200 778-1) sends
// them and as ITU-T Q.24 asks a receiver to accept them.
namespace linesim {

// Tone and pause of DTMF caller ID.
constexpr double DtmfToneMs = 70;
constexpr double DtmfPauseMs = 70;
constexpr double DefaultDtmfLevelDbm0 = -9;

struct DtmfDigit {
    char digit = '0'; // 0-9 * # A B C D
    double toneMs = DtmfToneMs;
    double pauseMs = DtmfPauseMs;
};

struct DtmfOptions {
    double lowLevelDbm0 = DefaultDtmfLevelDbm0; // the low-group tone
    double twistDb = 0;      // high group against low group; negative: high group weaker
    double lowDeviation = 0; // fraction of the nominal frequency, e.g. +0.015
    double highDeviation = 0;
};

struct DtmfFrequencies {
    double lowHz = 0;
    double highHz = 0;
};
// Zero frequencies for a character that is no DTMF digit.
DtmfFrequencies frequenciesOf(char digit);

std::vector<DtmfDigit> dtmfDigits(std::string_view digits, double toneMs = DtmfToneMs,
                                  double pauseMs = DtmfPauseMs);

// Each digit's tone, then its pause; characters that are no digit are skipped.
Signal dtmfBurst(const std::vector<DtmfDigit>& digits, const DtmfOptions& options, int sampleRate);

} // namespace linesim
