#include "device/lineaudio/MultiLineDecoder.h"

#include "device/lineaudio/FrameLines.h"

#include <algorithm>

namespace lineaudio {

namespace {

// Each line's samples out of the frames, a row of frameCount samples a line. With the lines
// written out one after another in the loop's body, the compiler reads whole frames and shuffles
// them apart in vector registers, where a line at a time reads one sample of every frame.
template <int... Line>
void splitFixedLines(std::integer_sequence<int, Line...>, const int16_t* __restrict frames,
                     int frameCount, int16_t* __restrict rows) {
    constexpr int Lines = sizeof...(Line);
    for (int i = 0; i < frameCount; ++i)
        ((rows[Line * frameCount + i] = frames[i * Lines + Line]), ...);
}

void splitLines(const int16_t* frames, int frameCount, int lines, int16_t* rows) {
    if (withLinesWrittenOut(lines,
                            [&](auto each) { splitFixedLines(each, frames, frameCount, rows); }))
        return;
    for (int i = 0; i < frameCount; ++i)
        for (int line = 0; line < lines; ++line)
            rows[line * frameCount + i] = frames[i * lines + line];
}

} // namespace

MultiLineDecoder::MultiLineDecoder(int lines, CallSink onCall, LevelSink onLevels)
    : m_onLevels(std::move(onLevels)) {
    for (int line = 1; line <= std::clamp(lines, 1, MaxLines); ++line)
        m_lines.push_back({std::make_unique<LineDecoder>(
                               [onCall, line](const CallerId& call) { onCall(line, call); }),
                           {}});
}

void MultiLineDecoder::setReportBroken(bool report) {
    for (Line& line : m_lines)
        line.decoder->setReportBroken(report);
}

void MultiLineDecoder::process(const int16_t* frames, int frameCount) {
    // Chunks end where a level window ends, so that every line's window closes together.
    while (frameCount > 0) {
        const int chunk = std::min(frameCount, LevelMeter::WindowSamples - m_inWindow);
        processChunk(frames, chunk);
        frames += chunk * lines();
        frameCount -= chunk;
        m_inWindow += chunk;
        if (m_inWindow == LevelMeter::WindowSamples) {
            m_inWindow = 0;
            std::vector<int> levels;
            for (Line& line : m_lines)
                levels.push_back(line.meter.takeLevel());
            m_onLevels(levels);
        }
    }
}

void MultiLineDecoder::processChunk(const int16_t* frames, int frameCount) {
    const int lineCount = lines();
    // A device of one line delivers its samples as they are.
    if (lineCount > 1) {
        m_channels.resize(size_t(lineCount) * size_t(frameCount));
        splitLines(frames, frameCount, lineCount, m_channels.data());
    }
    for (int line = 0; line < lineCount; ++line) {
        const int16_t* samples =
            lineCount > 1 ? m_channels.data() + size_t(line) * size_t(frameCount) : frames;
        m_lines[line].meter.add(samples, frameCount);
        m_lines[line].decoder->process(samples, frameCount, m_position);
    }
    m_position += frameCount;
}

void MultiLineDecoder::flush() {
    for (Line& line : m_lines)
        line.decoder->flush();
}

} // namespace lineaudio
