#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Line audio as the simulator makes it: samples in full-scale units (a full-scale sine peaks at
// 1.0), at whatever sample rate the caller chose.
namespace linesim {

using Signal = std::vector<double>;

// 0 dBm0 is 3.14 dB below a full-scale sine, as in G.711.
constexpr double FullScaleSineDbm0 = 3.14;

// Peak amplitude of a sine at this level.
double sineAmplitude(double levelDbm0);
// The level of a sine of this RMS.
double levelDbm0(double rms);

double rms(const Signal& signal);
// RMS over the samples where the signal is on (not exactly zero), so that carrier-off gaps and
// DTMF pauses do not lower a burst's reference level.
double activeRms(const Signal& signal);

// Adds a sine of this frequency and peak amplitude over [first, first + count), its phase
// counted from sample 0 of the signal.
void addSine(Signal& signal, double hz, double amplitude, int sampleRate, size_t first,
             size_t count);

size_t samplesIn(double seconds, int sampleRate);

} // namespace linesim
