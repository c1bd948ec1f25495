#include "device/lineaudio/RecordingComposer.h"

#include "device/lineaudio/ClipStandard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lineaudio {

RecordingComposer::RecordingComposer(int lines, double seconds, uint32_t noiseSeed)
    : m_lines(std::max(lines, 1), std::vector<float>(size_t(seconds * SampleRate)))
    , m_random(noiseSeed) {}

void RecordingComposer::place(int line, double atSeconds, const std::vector<int16_t>& signal) {
    std::vector<float>& target = m_lines[line - 1];
    const size_t start = size_t(std::max(0.0, atSeconds) * SampleRate);
    for (size_t i = 0; i < signal.size() && start + i < target.size(); ++i)
        target[start + i] += signal[i];
}

void RecordingComposer::addNoise(int line, double rmsDbfs) {
    const double rms = 32767.0 / std::numbers::sqrt2 * std::pow(10, rmsDbfs / 20);
    // Drawn in single precision: one draw from the engine a sample instead of two, and the demo
    // device composes its four noisy lines at start.
    std::normal_distribution<float> noise(0, float(rms));
    for (float& sample : m_lines[line - 1])
        sample += noise(m_random);
}

std::vector<int16_t> RecordingComposer::interleaved() const {
    std::vector<int16_t> frames(m_lines.front().size() * m_lines.size());
    for (size_t line = 0; line < m_lines.size(); ++line)
        for (size_t n = 0; n < m_lines[line].size(); ++n)
            frames[n * m_lines.size() + line] =
                int16_t(std::clamp(std::lround(double(m_lines[line][n])), -32768L, 32767L));
    return frames;
}

} // namespace lineaudio
