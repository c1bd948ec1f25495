#include "device/lineaudio/RecordingComposer.h"

#include "device/lineaudio/ClipStandard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lineaudio {

RecordingComposer::RecordingComposer(int lines, double seconds, uint32_t noiseSeed)
    : m_lines(std::max(lines, 1))
    , m_frames(int64_t(seconds * SampleRate))
    , m_noiseSeed(noiseSeed) {}

void RecordingComposer::place(int line, double atSeconds, Signal signal) {
    m_bursts.push_back(
        {line, int64_t(std::max(0.0, atSeconds) * SampleRate), {}, std::move(signal)});
}

void RecordingComposer::place(int line, double atSeconds, MakeSignal makeSignal) {
    m_bursts.push_back(
        {line, int64_t(std::max(0.0, atSeconds) * SampleRate), std::move(makeSignal), {}});
}

void RecordingComposer::addNoise(int line, double rmsDbfs) {
    const double rms = 32767.0 / std::numbers::sqrt2 * std::pow(10, rmsDbfs / 20);
    // Drawn in single precision: one draw from the engine a sample instead of two.
    m_noises.push_back({line, std::mt19937(m_noiseSeed + uint32_t(m_noises.size())),
                        std::normal_distribution<float>(0, float(rms))});
}

int64_t RecordingComposer::compose(int16_t* frames, int64_t maxFrames) {
    const int64_t count =
        std::clamp<int64_t>(m_frames - m_position, 0, std::max<int64_t>(maxFrames, 0));
    const int64_t end = m_position + count;
    m_piece.resize(size_t(count));
    for (int line = 1; line <= m_lines; ++line) {
        std::fill(m_piece.begin(), m_piece.end(), 0.0F);
        for (Burst& burst : m_bursts) {
            if (burst.line != line || burst.start >= end)
                continue;
            if (burst.make) {
                burst.samples = burst.make();
                burst.make = nullptr;
            }
            const int64_t from = std::max(burst.start, m_position);
            const int64_t to = std::min(burst.start + int64_t(burst.samples.size()), end);
            for (int64_t n = from; n < to; ++n)
                m_piece[size_t(n - m_position)] += burst.samples[size_t(n - burst.start)];
        }
        for (Noise& noise : m_noises)
            if (noise.line == line)
                for (float& sample : m_piece)
                    sample += noise.level(noise.random);
        for (int64_t n = 0; n < count; ++n)
            frames[n * m_lines + line - 1] =
                int16_t(std::clamp(std::lround(double(m_piece[size_t(n)])), -32768L, 32767L));
    }
    m_position = end;
    std::erase_if(m_bursts, [&](const Burst& burst) {
        return !burst.make && burst.start + int64_t(burst.samples.size()) <= m_position;
    });
    return count;
}

std::vector<int16_t> RecordingComposer::interleaved() const {
    RecordingComposer rest = *this;
    std::vector<int16_t> frames(size_t(m_frames - m_position) * size_t(m_lines));
    rest.compose(frames.data(), m_frames - m_position);
    return frames;
}

} // namespace lineaudio
