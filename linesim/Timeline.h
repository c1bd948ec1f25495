#pragma once

#include "linesim/Signal.h"

#include <string>
#include <vector>

// Several lines side by side at one sample rate: signals placed at their times, impairments
// applied to a line as a whole, the result written as a 16-bit WAV with one channel a line.
namespace linesim {

class Timeline {
public:
    Timeline(int lines, double seconds, int sampleRate);

    int lines() const { return int(m_lines.size()); }
    int sampleRate() const { return m_sampleRate; }
    size_t frames() const { return m_lines.front().size(); }

    // Adds the signal onto the line (1 is the first) from atSeconds on; what runs past the end
    // is cut.
    void place(int line, double atSeconds, const Signal& signal);
    Signal& line(int line) { return m_lines[size_t(line - 1)]; }
    const Signal& line(int line) const { return m_lines[size_t(line - 1)]; }

    // Frames of 16-bit samples, one a line, clipped at full scale.
    std::vector<int16_t> interleaved() const;

private:
    std::vector<Signal> m_lines;
    int m_sampleRate;
};

// An empty string where it was written, else why not.
std::string writeWav(const std::string& path, const Timeline& timeline);

} // namespace linesim
