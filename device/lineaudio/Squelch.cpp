#include "device/lineaudio/Squelch.h"

#include "device/lineaudio/SampleSums.h"

#include <cmath>

namespace lineaudio::squelch {

namespace {

// 0 dBm0 lies 3.14 dB below a full-scale sine.
const double QuietPower = 32767.0 * 32767.0 / 2 * std::pow(10, (-60 - 3.14) / 10);

} // namespace

bool isQuiet(const int16_t* samples, int count) {
    const SampleSums sums = sumsOf(samples, count);
    const double power =
        (double(sums.sumOfSquares) - double(sums.sum) * double(sums.sum) / count) / count;
    return power < QuietPower;
}

} // namespace lineaudio::squelch
