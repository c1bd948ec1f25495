#include "device/lineaudio/MultiLineDecoder.h"

#include <algorithm>

namespace lineaudio {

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
    for (int line = 0; line < lineCount; ++line) {
        // A device of one line delivers its samples as they are.
        const int16_t* samples = frames;
        if (lineCount > 1) {
            m_channel.resize(frameCount);
            for (int i = 0; i < frameCount; ++i)
                m_channel[i] = frames[i * lineCount + line];
            samples = m_channel.data();
        }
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
