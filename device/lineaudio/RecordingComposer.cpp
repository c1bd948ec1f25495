#include "device/lineaudio/RecordingComposer.h"

#include "device/lineaudio/ClipStandard.h"
#include "device/lineaudio/FrameLines.h"
#include "device/lineaudio/SampleRounding.h"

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

namespace {

// The sum of four uniform 16-bit values: mean 4 * 65535 / 2, standard deviation 65536 / sqrt(3).
constexpr float UniformSumMean = 2 * 65535.0F;
constexpr float UniformSumDeviation = 65536.0F / std::numbers::sqrt3_v<float>;

// splitmix64 is a counter passed through a mix, so the draws of a piece are independent of one
// another and the loop runs in vector lanes where the processor has wide ones.
__attribute__((target_clones("avx2", "default"))) void addUniformSums(float* piece, int64_t count,
                                                                      uint64_t state, float scale) {
    for (int64_t n = 0; n < count; ++n) {
        uint64_t z = state + uint64_t(n + 1) * 0x9e3779b97f4a7c15;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        z ^= z >> 31;
        const uint32_t sum = uint32_t(z & 0xffff) + uint32_t((z >> 16) & 0xffff) +
                             uint32_t((z >> 32) & 0xffff) + uint32_t(z >> 48);
        piece[n] += (float(sum) - UniformSumMean) * scale;
    }
}

// The lines' pieces, each count samples, rounded into interleaved frames. With the lines written
// out one after another in the loop's body, the compiler rounds and shuffles whole frames together
// in vector registers, where a line at a time writes one sample of every frame.
template <int... Line>
void interleaveFixed(std::integer_sequence<int, Line...>, const float* __restrict pieces,
                     int64_t count, int16_t* __restrict frames) {
    constexpr int Lines = sizeof...(Line);
    for (int64_t n = 0; n < count; ++n)
        ((frames[n * Lines + Line] = roundToSample(pieces[Line * count + n])), ...);
}

void interleave(const float* pieces, int64_t count, int lines, int16_t* frames) {
    if (withLinesWrittenOut(lines,
                            [&](auto each) { interleaveFixed(each, pieces, count, frames); }))
        return;
    for (int64_t n = 0; n < count; ++n)
        for (int line = 0; line < lines; ++line)
            frames[n * lines + line] = roundToSample(pieces[line * count + n]);
}

} // namespace

void RecordingComposer::Noise::addTo(float* piece, int64_t count) {
    addUniformSums(piece, count, state, scale);
    state += uint64_t(count) * 0x9e3779b97f4a7c15;
}

void RecordingComposer::addNoise(int line, double rmsDbfs) {
    const double rms = 32767.0 / std::numbers::sqrt2 * std::pow(10, rmsDbfs / 20);
    m_noises.push_back(
        {line, m_noiseSeed + uint64_t(m_noises.size()), float(rms) / UniformSumDeviation});
}

int64_t RecordingComposer::compose(int16_t* frames, int64_t maxFrames) {
    const int64_t count =
        std::clamp<int64_t>(m_frames - m_position, 0, std::max<int64_t>(maxFrames, 0));
    const int64_t end = m_position + count;
    m_pieces.assign(size_t(count) * size_t(m_lines), 0.0F);
    for (int line = 1; line <= m_lines; ++line) {
        float* piece = m_pieces.data() + size_t(line - 1) * size_t(count);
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
                piece[n - m_position] += burst.samples[size_t(n - burst.start)];
        }
        for (Noise& noise : m_noises)
            if (noise.line == line)
                noise.addTo(piece, count);
    }
    interleave(m_pieces.data(), count, m_lines, frames);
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
