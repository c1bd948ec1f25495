#pragma once

#include "device/lineaudio/ClipStandard.h"

#include <cstdint>

namespace lineaudio {

// A line's signal level, as the device reports it five times a second.
class LevelMeter {
public:
    static constexpr int WindowSamples = SampleRate / 5;

    void add(const int16_t* samples, int count);

    // The level over the samples added since the last call, on the device's scale; then starts
    // over.
    int takeLevel();

    // dBFS against a full-scale sine.
    static double dbfs(double meanSquare);
    // The device's scale: 0 at -60 dBFS or below, one step per 2 dB, 30 at full scale.
    static int scaleStep(double dbfs);

private:
    int64_t m_sumOfSquares = 0;
    int m_count = 0;
};

} // namespace lineaudio
