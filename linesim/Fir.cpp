#include "linesim/Fir.h"

#include <cmath>
#include <numbers>

namespace linesim {

// The ideal response is the inverse transform of the gain curve, integrated over a grid four
// times finer than the filter's own resolution, then windowed.
std::vector<double> designFir(int taps, int sampleRate, const GainCurve& gain) {
    taps |= 1;
    const int middle = taps / 2;
    const int grid = 4 * taps;
    std::vector<double> gains(static_cast<size_t>(grid));
    for (int k = 0; k < grid; ++k)
        gains[size_t(k)] = gain((k + 0.5) * sampleRate / 2.0 / grid);
    std::vector<double> h(static_cast<size_t>(taps));
    for (int n = 0; n < taps; ++n) {
        double sum = 0;
        for (int k = 0; k < grid; ++k)
            sum += gains[size_t(k)] *
                   std::cos(std::numbers::pi * (k + 0.5) / grid * double(n - middle));
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (n + 1) / (taps + 1));
        h[size_t(n)] = window * sum / grid;
    }
    return h;
}

Signal filtered(const Signal& signal, const std::vector<double>& taps) {
    const auto middle = std::ptrdiff_t(taps.size() / 2);
    const auto size = std::ptrdiff_t(signal.size());
    Signal out(signal.size());
    for (std::ptrdiff_t n = 0; n < size; ++n) {
        double sum = 0;
        for (std::ptrdiff_t j = 0; j < std::ptrdiff_t(taps.size()); ++j) {
            const std::ptrdiff_t at = n + middle - j;
            if (at >= 0 && at < size)
                sum += taps[size_t(j)] * signal[size_t(at)];
        }
        out[size_t(n)] = sum;
    }
    return out;
}

} // namespace linesim
