#include "device/lineaudio/Squelch.h"

#include <cmath>

namespace lineaudio::squelch {

namespace {

// 0 dBm0 lies 3.14 dB below a full-scale sine.
const double QuietPower = 32767.0 * 32767.0 / 2 * std::pow(10, (-60 - 3.14) / 10);

} // namespace

__attribute__((target_clones("avx2", "default"))) bool isQuiet(const int16_t* samples, int count) {
    // Exact sums, in vector lanes where the processor has wide ones.
    int64_t sum = 0;
    int64_t sumOfSquares = 0;
    for (int i = 0; i < count; ++i) {
        sum += samples[i];
        sumOfSquares += int32_t(samples[i]) * samples[i];
    }
    const double power = (double(sumOfSquares) - double(sum) * double(sum) / count) / count;
    return power < QuietPower;
}

} // namespace lineaudio::squelch
