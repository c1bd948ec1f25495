#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace lineaudio {

// Lays signals out on the lines of a multi-line recording: bursts placed at their times, line
// noise beneath them, the whole as interleaved 8 kHz frames.
class RecordingComposer {
public:
    RecordingComposer(int lines, double seconds, uint32_t noiseSeed = 1);

    int lines() const { return int(m_lines.size()); }
    int64_t frames() const { return int64_t(m_lines.front().size()); }

    // Adds the signal onto the line from atSeconds on; what runs past the end is cut.
    void place(int line, double atSeconds, const std::vector<int16_t>& signal);
    // White noise over the whole band (0 to 4 kHz) at this RMS level.
    void addNoise(int line, double rmsDbfs);

    std::vector<int16_t> interleaved() const;

private:
    // Single precision is finer than a step of the 16-bit result, and keeps a long recording (the
    // demo's 75 s on four lines) to 9 MiB while it is composed.
    std::vector<std::vector<float>> m_lines;
    std::mt19937 m_random;
};

} // namespace lineaudio
