#include "device/lineaudio/LevelMeter.h"

#include "device/lineaudio/SampleSums.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lineaudio {

namespace {

// A sine that reaches the largest sample value.
constexpr double FullScaleSineMeanSquare = 32767.0 * 32767.0 / 2;
constexpr double FloorDbfs = -60;
constexpr double DbPerStep = 2;
constexpr int TopStep = 30;
// Keeps a level that lies on a step's edge, full scale among them, from rounding below it.
constexpr double EdgeTolerance = 1e-9;

} // namespace

void LevelMeter::add(const int16_t* samples, int count) {
    m_sumOfSquares += sumsOf(samples, count).sumOfSquares;
    m_count += count;
}

int LevelMeter::takeLevel() {
    const double meanSquare = m_count > 0 ? double(m_sumOfSquares) / m_count : 0;
    m_sumOfSquares = 0;
    m_count = 0;
    return scaleStep(dbfs(meanSquare));
}

double LevelMeter::dbfs(double meanSquare) {
    if (meanSquare <= 0)
        return -std::numeric_limits<double>::infinity();
    return 10 * std::log10(meanSquare / FullScaleSineMeanSquare);
}

int LevelMeter::scaleStep(double dbfs) {
    if (!(dbfs > FloorDbfs))
        return 0;
    return std::min(TopStep, int(std::floor((dbfs - FloorDbfs) / DbPerStep + EdgeTolerance)));
}

} // namespace lineaudio
