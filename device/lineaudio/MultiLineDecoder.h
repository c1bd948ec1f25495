#pragma once

#include "device/lineaudio/LevelMeter.h"
#include "device/lineaudio/LineDecoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lineaudio {

// The decoder of a device with one to four lines: takes frames (one sample per line,
// interleaved), decodes each line, and measures each line's level over every 200 ms.
class MultiLineDecoder {
public:
    static constexpr int MaxLines = 4;

    // line counts from 1.
    using CallSink = std::function<void(int line, const CallerId& call)>;
    // One level per line, on the device's scale, at the end of each 200 ms of audio.
    using LevelSink = std::function<void(const std::vector<int>& levels)>;

    MultiLineDecoder(int lines, CallSink onCall, LevelSink onLevels);

    int lines() const { return int(m_lines.size()); }
    void setReportBroken(bool report);

    void process(const int16_t* frames, int frameCount);
    // The stream has ended: report what the arbiters still hold.
    void flush();

    // Frames taken so far.
    int64_t position() const { return m_position; }

private:
    void processChunk(const int16_t* frames, int frameCount);

    struct Line {
        std::unique_ptr<LineDecoder> decoder;
        LevelMeter meter;
    };
    std::vector<Line> m_lines;
    LevelSink m_onLevels;
    // The chunk's samples, line after line.
    std::vector<int16_t> m_channels;
    int64_t m_position = 0;
    int m_inWindow = 0;
};

} // namespace lineaudio
