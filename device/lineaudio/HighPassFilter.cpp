#include "device/lineaudio/HighPassFilter.h"

#include "device/lineaudio/ClipStandard.h"

#include <cmath>
#include <numbers>

namespace lineaudio {

namespace {

constexpr double CornerHz = 400;
// The two sections' quality factors that make a fourth-order Butterworth response.
constexpr double SectionQ[] = {0.54119610, 1.3065630};

} // namespace

HighPassFilter::HighPassFilter() {
    const double w0 = 2 * std::numbers::pi * CornerHz / SampleRate;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const double alpha = std::sin(w0) / (2 * SectionQ[i]);
        const double a0 = 1 + alpha;
        Section& s = m_sections[i];
        s.b0 = float((1 + std::cos(w0)) / 2 / a0);
        s.b1 = float(-(1 + std::cos(w0)) / a0);
        s.b2 = s.b0;
        s.a1 = float(-2 * std::cos(w0) / a0);
        s.a2 = float((1 - alpha) / a0);
    }
}

void HighPassFilter::filter(const int16_t* samples, float* filtered, int count) {
    // The sections are copied in and out, so that their state stays in registers: the output
    // could alias it otherwise, and each sample would wait on a store and a load.
    std::array<Section, 2> sections = m_sections;
    for (int i = 0; i < count; ++i)
        filtered[i] = sections[1].filter(sections[0].filter(float(samples[i])));
    m_sections = sections;
}

} // namespace lineaudio
