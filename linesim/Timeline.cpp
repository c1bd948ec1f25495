#include "linesim/Timeline.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace linesim {

Timeline::Timeline(int lines, double seconds, int sampleRate)
    : m_lines(size_t(std::max(lines, 1)), Signal(samplesIn(seconds, sampleRate)))
    , m_sampleRate(sampleRate) {}

void Timeline::place(int line, double atSeconds, const Signal& signal) {
    Signal& target = this->line(line);
    const size_t start = samplesIn(atSeconds, m_sampleRate);
    for (size_t i = 0; i < signal.size() && start + i < target.size(); ++i)
        target[start + i] += signal[i];
}

std::vector<int16_t> Timeline::interleaved() const {
    std::vector<int16_t> frames(this->frames() * m_lines.size());
    for (size_t line = 0; line < m_lines.size(); ++line)
        for (size_t n = 0; n < m_lines[line].size(); ++n)
            frames[n * m_lines.size() + line] =
                int16_t(std::clamp(std::lround(m_lines[line][n] * 32767), -32768L, 32767L));
    return frames;
}

std::string writeWav(const std::string& path, const Timeline& timeline) {
    SF_INFO info{};
    info.samplerate = timeline.sampleRate();
    info.channels = timeline.lines();
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return sf_strerror(nullptr);
    const std::vector<int16_t> frames = timeline.interleaved();
    const auto wanted = sf_count_t(timeline.frames());
    const sf_count_t written = sf_writef_short(file, frames.data(), wanted);
    std::string error = written == wanted ? std::string() : std::string(sf_strerror(file));
    sf_close(file);
    return error;
}

} // namespace linesim
