#include "linesim/Signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace linesim {

double sineAmplitude(double levelDbm0) {
    return std::pow(10, (levelDbm0 - FullScaleSineDbm0) / 20);
}

double levelDbm0(double rms) {
    return 20 * std::log10(rms * std::numbers::sqrt2) + FullScaleSineDbm0;
}

double rms(const Signal& signal) {
    double sum = 0;
    for (double sample : signal)
        sum += sample * sample;
    return signal.empty() ? 0 : std::sqrt(sum / double(signal.size()));
}

double activeRms(const Signal& signal) {
    double sum = 0;
    size_t active = 0;
    for (double sample : signal) {
        if (sample == 0)
            continue;
        sum += sample * sample;
        ++active;
    }
    return active == 0 ? 0 : std::sqrt(sum / double(active));
}

void addSine(Signal& signal, double hz, double amplitude, int sampleRate, size_t first,
             size_t count) {
    const double step = 2 * std::numbers::pi * hz / sampleRate;
    for (size_t n = first; n < first + count && n < signal.size(); ++n)
        signal[n] += amplitude * std::sin(step * double(n));
}

size_t samplesIn(double seconds, int sampleRate) {
    return size_t(std::lround(std::max(0.0, seconds) * sampleRate));
}

} // namespace linesim
