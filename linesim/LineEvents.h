#pragma once

#include "linesim/Signal.h"

#include <cstdint>
#include <random>

// What else a line carries around a caller identification: alerting tones, ringing, speech and
// the clicks of a line reversal.
namespace linesim {

constexpr double AlertLowHz = 2130;
constexpr double AlertHighHz = 2750;
// The dual-tone alerting signal before an on-hook message (ETSI EN 300 659-1), before a call
// waiting message (ETSI ES 200 778-1 / EN 300 659-2), and Bell's CPE alerting signal (GR-30).
constexpr double OnHookAlertMs = 100;
constexpr double CallWaitingAlertMs = 80;
constexpr double CasMs = 80;
constexpr double DefaultAlertLevelDbm0 = -12;

// Both tones at this level each.
Signal dualToneAlert(double milliseconds, int sampleRate, double levelDbm0 = DefaultAlertLevelDbm0);

// 25 Hz ringing as a line coupler passes it: the fundamental at this level, with the odd
// harmonics of the ringing generator, its tops clipped by the coupler.
Signal ringBurst(double seconds, int sampleRate, double levelDbm0 = 0);

// Noise in the speech band (300 to 3400 Hz, falling above 800 Hz) switched on and off at a
// syllabic rate; the level is its RMS while on.
Signal speechLike(double seconds, int sampleRate, std::mt19937& random, double levelDbm0 = -18);

// The step of a line reversal through the coupler's high pass: a click that decays in a few ms.
Signal lineReversalClick(int sampleRate, double peak = 0.5);

} // namespace linesim
