// bench-fsk-receivers FILE.wav: our two FSK receivers (ETSI V.23 and Bell 202) alone on the first
// channel of an 8 kHz recording, side by side in the blocks the line decoder hands them, timed
// apart from reading the file, the line filter and the other receivers. Prints the line-samples
// a second both receivers together reach on one core, the best of five passes, and the messages
// they framed (checksum held or not), which a faster receiver must keep.
#include "device/lineaudio/SoftFskReceiver.h"
#include "device/lineaudio/Squelch.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Passes = 5;
// What the line decoder hands its receivers at a time.
constexpr int BlockSamples = lineaudio::squelch::BlockSamples;

std::vector<float> readFirstChannel(const char* path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file || info.samplerate != lineaudio::SampleRate) {
        if (file)
            sf_close(file);
        return {};
    }
    std::vector<float> frames(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    std::vector<float> line(size_t(info.frames));
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = 32768.0f * frames[i * size_t(info.channels)];
    return line;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: bench-fsk-receivers FILE.wav (8 kHz)\n");
        return 2;
    }
    const std::vector<float> line = readFirstChannel(argv[1]);
    if (line.empty()) {
        std::fprintf(stderr, "%s: no 8 kHz recording\n", argv[1]);
        return 1;
    }
    double best = 1e300;
    int messages = 0;
    int intact = 0;
    for (int pass = 0; pass < Passes; ++pass) {
        messages = intact = 0;
        const lineaudio::MessageSink count = [&](const lineaudio::ReceivedMessage& m) {
            ++messages;
            intact += m.intact ? 1 : 0;
        };
        lineaudio::SoftFskReceiver etsi(lineaudio::ClipStandard::EtsiFsk, count);
        lineaudio::SoftFskReceiver bell(lineaudio::ClipStandard::BellFsk, count);
        const auto start = std::chrono::steady_clock::now();
        for (size_t at = 0; at < line.size(); at += BlockSamples) {
            const int block = int(std::min<size_t>(BlockSamples, line.size() - at));
            lineaudio::SoftFskReceiver::processBoth(etsi, bell, line.data() + at, block,
                                                    int64_t(at));
        }
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("%.1f M line-samples/s\t%d messages\t%d intact\n", double(line.size()) / best / 1e6,
                messages, intact);
    return 0;
}
