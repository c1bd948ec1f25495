#include "linesim/Impairments.h"

#include "linesim/Fir.h"

#include <algorithm>
#include <cmath>

namespace linesim {

namespace {

constexpr int NarrowbandRate = 8000;

double dbToGain(double db) {
    return std::pow(10, db / 20);
}

} // namespace

double noiseRms(double signalRms, double snrDb) {
    return signalRms / dbToGain(snrDb);
}

void addNoise(Signal& signal, double rms, int sampleRate, std::mt19937& random) {
    std::normal_distribution<double> gaussian(0, 1);
    Signal noise(signal.size());
    for (double& sample : noise)
        sample = gaussian(random);
    double scale = rms;
    if (sampleRate > NarrowbandRate) {
        // Flat to 3750 Hz and gone by 4250 Hz: the same power as a sharp cut at 4 kHz.
        const auto band = [](double hz) { return std::clamp((4250 - hz) / 500, 0.0, 1.0); };
        const std::vector<double> taps = designFir(sampleRate / 160, sampleRate, band);
        noise = filtered(noise, taps);
        double power = 0;
        for (double tap : taps)
            power += tap * tap;
        scale = rms / std::sqrt(power);
    }
    for (size_t n = 0; n < signal.size(); ++n)
        signal[n] += scale * noise[n];
}

void addHum(Signal& signal, double levelDbm0, int sampleRate, double mainsHz, int harmonics) {
    double amplitude = sineAmplitude(levelDbm0);
    for (int k = 0; k < harmonics; ++k) {
        addSine(signal, mainsHz * (2 * k + 1), amplitude, sampleRate, 0, signal.size());
        amplitude /= 2;
    }
}

void addDc(Signal& signal, double offset) {
    for (double& sample : signal)
        sample += offset;
}

void applyTilt(Signal& signal, double lowToHighDb, int sampleRate) {
    const auto tilt = [lowToHighDb](double hz) {
        return dbToGain(lowToHighDb * std::clamp((hz - 300) / 3100, 0.0, 1.0));
    };
    signal = filtered(signal, designFir(sampleRate / 50, sampleRate, tilt));
}

void attenuate(Signal& signal, double db) {
    const double gain = dbToGain(-db);
    for (double& sample : signal)
        sample *= gain;
}

void clip(Signal& signal, double level) {
    for (double& sample : signal)
        sample = std::clamp(sample, -level, level);
}

void addImpulses(Signal& signal, double perSecond, double peak, int sampleRate,
                 std::mt19937& random) {
    constexpr double DecaySeconds = 0.0003;
    std::exponential_distribution<double> interval(perSecond);
    std::bernoulli_distribution positive(0.5);
    const size_t length = samplesIn(10 * DecaySeconds, sampleRate) + 1;
    for (double at = interval(random); at * sampleRate < double(signal.size());
         at += interval(random)) {
        const double sign = positive(random) ? 1 : -1;
        const auto start = size_t(at * sampleRate);
        for (size_t i = 0; i < length && start + i < signal.size(); ++i)
            signal[start + i] += sign * peak * std::exp(-double(i) / sampleRate / DecaySeconds);
    }
}

} // namespace linesim
