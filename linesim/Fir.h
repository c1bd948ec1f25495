#pragma once

#include "linesim/Signal.h"

#include <functional>
#include <vector>

// Linear-phase FIR filters designed from a gain curve, for the simulator's band limits and
// line tilt.
namespace linesim {

using GainCurve = std::function<double(double hz)>;

// An odd number of taps, Hann-windowed, with the gain (linear) asked at each frequency up to
// half the sample rate.
std::vector<double> designFir(int taps, int sampleRate, const GainCurve& gain);

// Filters without delay: the output lines up with the input, sample for sample.
Signal filtered(const Signal& signal, const std::vector<double>& taps);

} // namespace linesim
