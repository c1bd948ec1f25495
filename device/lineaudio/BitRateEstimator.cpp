#include "device/lineaudio/BitRateEstimator.h"

#include <cmath>

namespace lineaudio {

namespace {

// A transition counts where it lies this close to the grid of whole bits; others are noise.
constexpr double GridTolerance = 0.25;
// The correlator may cross zero more than once about one transition: within this much of a bit
// after a transition, the first crossing stands for it.
constexpr double ChatterBits = 0.5;
constexpr int MaxBitsBetween = 2;
// Transitions the fit needs before it places the grid, and before its rate is handed to the
// bit clock: once, early in the seizure. From there the clock's own loop does better than the
// fit would, in noise.
constexpr int GridTransitions = 24;
constexpr int RateTransitions = 64;
// A sender off by more than this is no sender of this standard.
constexpr double MaxDeviation = 0.06;

} // namespace

BitRateEstimator::BitRateEstimator(double nominalBitSamples)
    : m_nominal(nominalBitSamples) {}

std::optional<float> BitRateEstimator::clearTransition(double time) {
    m_lastClearTime = time;
    if (!m_running) {
        restart(time);
        return std::nullopt;
    }
    // A burst tells its rate once: after that, its transitions only keep it going.
    if (m_count > RateTransitions)
        return std::nullopt;
    const bool fitted = m_count >= GridTransitions;
    const double bitLength = fitted ? slope() : m_nominal;
    const double bits = (time - m_lastTime) / bitLength;
    const double whole = std::round(bits);
    if (bits < ChatterBits)
        return std::nullopt;
    // Until the grid is placed the run must be a seizure, a transition every bit or two; after
    // that a crossing off the grid is noise, and the run goes on without it.
    if (std::abs(bits - whole) > GridTolerance || (!fitted && whole > MaxBitsBetween)) {
        if (!fitted)
            restart(time);
        return std::nullopt;
    }
    m_lastTime = time;
    m_bits += whole;
    // Times count from the first transition, so that the sums keep their precision.
    const double t = time - m_firstTime;
    ++m_count;
    m_sumBits += m_bits;
    m_sumTimes += t;
    m_sumBitsSquared += m_bits * m_bits;
    m_sumBitsTimes += m_bits * t;
    if (m_count != RateTransitions)
        return std::nullopt;
    const double length = slope();
    if (!(std::abs(length / m_nominal - 1) <= MaxDeviation)) {
        m_running = false;
        return std::nullopt;
    }
    return float(1 / length);
}

void BitRateEstimator::restart(double time) {
    m_running = true;
    m_lastTime = time;
    m_firstTime = time;
    m_bits = 0;
    m_count = 1;
    m_sumBits = 0;
    m_sumTimes = 0;
    m_sumBitsSquared = 0;
    m_sumBitsTimes = 0;
}

double BitRateEstimator::slope() const {
    const double n = m_count;
    return (n * m_sumBitsTimes - m_sumBits * m_sumTimes) /
           (n * m_sumBitsSquared - m_sumBits * m_sumBits);
}

} // namespace lineaudio
