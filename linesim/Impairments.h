#pragma once

#include "linesim/Signal.h"

#include <random>

// What a telephone line does to a signal on its way, one impairment at a time, in place.
namespace linesim {

// The noise RMS that puts a signal of this RMS at this SNR.
double noiseRms(double signalRms, double snrDb);

// White Gaussian noise over 0 to 4 kHz at this RMS. Above 8 kHz sampling the noise is
// band-limited to 4 kHz with the same power there, so that an SNR means the same at every rate.
void addNoise(Signal& signal, double rms, int sampleRate, std::mt19937& random);

// Mains hum: the fundamental at this level, its odd harmonics 6 dB weaker each.
void addHum(Signal& signal, double levelDbm0, int sampleRate, double mainsHz = 50,
            int harmonics = 3);
void addDc(Signal& signal, double offset);
// Gain rising (or, negative, falling) linearly in dB from 300 to 3400 Hz, flat outside.
void applyTilt(Signal& signal, double lowToHighDb, int sampleRate);
void attenuate(Signal& signal, double db);
// Flattens everything beyond this amplitude (full scale 1.0).
void clip(Signal& signal, double level);
// Clicks at random times, perSecond on average, each a short decaying pulse of this peak and a
// random sign.
void addImpulses(Signal& signal, double perSecond, double peak, int sampleRate,
                 std::mt19937& random);

} // namespace linesim
