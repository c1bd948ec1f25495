#include "linesim/LineEvents.h"

#include "linesim/Fir.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace linesim {

Signal dualToneAlert(double milliseconds, int sampleRate, double levelDbm0) {
    Signal signal(samplesIn(milliseconds / 1000, sampleRate));
    const double amplitude = sineAmplitude(levelDbm0);
    addSine(signal, AlertLowHz, amplitude, sampleRate, 0, signal.size());
    addSine(signal, AlertHighHz, amplitude, sampleRate, 0, signal.size());
    return signal;
}

Signal ringBurst(double seconds, int sampleRate, double levelDbm0) {
    constexpr double RingHz = 25;
    Signal signal(samplesIn(seconds, sampleRate));
    const double amplitude = sineAmplitude(levelDbm0);
    addSine(signal, RingHz, amplitude, sampleRate, 0, signal.size());
    addSine(signal, 3 * RingHz, 0.15 * amplitude, sampleRate, 0, signal.size());
    addSine(signal, 5 * RingHz, 0.06 * amplitude, sampleRate, 0, signal.size());
    const double clipAt = 0.7 * amplitude;
    for (double& sample : signal)
        sample = std::clamp(sample, -clipAt, clipAt);
    return signal;
}

Signal speechLike(double seconds, int sampleRate, std::mt19937& random, double levelDbm0) {
    std::normal_distribution<double> gaussian(0, 1);
    Signal noise(samplesIn(seconds, sampleRate));
    for (double& sample : noise)
        sample = gaussian(random);
    const auto band = [](double hz) {
        if (hz < 300 || hz > 3400)
            return 0.0;
        return hz < 800 ? 1.0 : 800 / hz;
    };
    Signal speech = filtered(noise, designFir(sampleRate / 50, sampleRate, band));
    // Syllables of 80 to 300 ms with gaps of 40 to 200 ms, each with 10 ms ramps.
    std::uniform_real_distribution<double> syllable(0.08, 0.3);
    std::uniform_real_distribution<double> gap(0.04, 0.2);
    std::uniform_real_distribution<double> loudness(0.5, 1);
    Signal envelope(speech.size());
    const size_t ramp = std::max<size_t>(1, samplesIn(0.01, sampleRate));
    for (size_t at = 0; at < envelope.size();) {
        const size_t on = samplesIn(syllable(random), sampleRate);
        const double gain = loudness(random);
        for (size_t i = 0; i < on && at + i < envelope.size(); ++i) {
            const double edge = double(std::min({i, on - 1 - i, ramp})) / double(ramp);
            envelope[at + i] = gain * (0.5 - 0.5 * std::cos(std::numbers::pi * edge));
        }
        at += on + samplesIn(gap(random), sampleRate);
    }
    for (size_t n = 0; n < speech.size(); ++n)
        speech[n] *= envelope[n];
    const double on = activeRms(speech);
    const double scale = on > 0 ? sineAmplitude(levelDbm0) / std::numbers::sqrt2 / on : 0;
    for (double& sample : speech)
        sample *= scale;
    return speech;
}

Signal lineReversalClick(int sampleRate, double peak) {
    constexpr double DecaySeconds = 0.002;
    Signal click(samplesIn(10 * DecaySeconds, sampleRate));
    for (size_t n = 0; n < click.size(); ++n)
        click[n] = peak * std::exp(-double(n) / sampleRate / DecaySeconds);
    return click;
}

} // namespace linesim
