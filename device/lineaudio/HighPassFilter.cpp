#include "device/lineaudio/HighPassFilter.h"

#include "device/lineaudio/ClipStandard.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <numbers>

namespace lineaudio {

namespace {

constexpr double CornerHz = 400;
// The two sections' quality factors that make a fourth-order Butterworth response.
constexpr double SectionQ[] = {0.54119610, 1.3065630};
// Where each section lies in the filter's vectors.
constexpr size_t LaneOfSection[] = {2, 0};

} // namespace

HighPassFilter::HighPassFilter() {
    const double w0 = 2 * std::numbers::pi * CornerHz / SampleRate;
    for (size_t i = 0; i < std::size(SectionQ); ++i) {
        const double alpha = std::sin(w0) / (2 * SectionQ[i]);
        const double a0 = 1 + alpha;
        const size_t lane = LaneOfSection[i];
        m_sections.b0[lane] = float((1 + std::cos(w0)) / 2 / a0);
        m_sections.a1[lane] = float(-2 * std::cos(w0) / a0);
        m_sections.a2[lane] = float((1 - alpha) / a0);
    }
}

void HighPassFilter::filter(const int16_t* samples, float* filtered, int count) {
    if (count > 0)
        filterWith(m_sections, samples, filtered, count);
}

// The clones as declared: a function with clones carries them on every declaration.
[[gnu::target_clones("avx2", "default")]] void
HighPassFilter::filterWith(Sections& state, const int16_t* samples, float* filtered, int count) {
    // The conversion first, in a loop of its own, which the compiler vectorises.
    for (int i = 0; i < count; ++i)
        filtered[i] = float(samples[i]);
    // The sections are copied in and out, so that their state stays in registers: the output
    // could alias it otherwise, and each sample would wait on a store and a load.
    Sections sections = state;
    // The first sample has no output of the first section before it for the second to take.
    Lanes y = sections.filterOnly(Mask{0, 0, -1, 0}, Lanes{0, 0, filtered[0], 0});
    for (int i = 1; i < count; ++i) {
        // The first section's last output into the second's lane, the sample into the first's.
        y = sections.filter(__builtin_shufflevector(y, Lanes{filtered[i]}, 2, 0, 4, 4));
        filtered[i - 1] = y[0];
    }
    y = sections.filterOnly(Mask{-1, 0, 0, 0}, __builtin_shufflevector(y, y, 2, 0, 0, 0));
    filtered[count - 1] = y[0];
    state = sections;
}

} // namespace lineaudio
