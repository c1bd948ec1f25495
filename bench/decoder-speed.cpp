// bench-decoder-speed: how many line-samples a second the line decoder takes on one core. The
// audio is held in memory, so neither reading the file nor start-up is measured.
//
//   bench-decoder-speed FILE            a recording, every line of it
//   bench-decoder-speed --silence S     S seconds of one silent line
//   bench-decoder-speed --noise DBFS S  S seconds of one line of white noise at that RMS level
//
// Prints millions of line-samples a second, the best of three runs, and the calls decoded on
// stderr (so that a faster decoder that loses calls shows).
#include "device/lineaudio/MultiLineDecoder.h"
#include "device/lineaudio/RecordingComposer.h"
#include "device/lineaudio/WavSource.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

using namespace lineaudio;

namespace {

constexpr int BlockFrames = 4096;
constexpr int Runs = 3;

struct Audio {
    int lines = 1;
    std::vector<int16_t> frames;
};

std::optional<Audio> readRecording(const char* fileName) {
    WavSource source(QByteArray(fileName), WavSource::Pace::AsFastAsPossible);
    if (!source.open().ok)
        return std::nullopt;
    Audio audio;
    audio.lines = source.lines();
    std::vector<int16_t> block(size_t(BlockFrames) * size_t(audio.lines));
    for (;;) {
        const AudioSource::Read read = source.read(block.data(), BlockFrames);
        if (!read.failure.isEmpty())
            return std::nullopt;
        if (read.ended)
            return audio;
        audio.frames.insert(audio.frames.end(), block.begin(),
                            block.begin() + ptrdiff_t(read.frames) * audio.lines);
    }
}

Audio idleLine(double seconds, std::optional<double> noiseDbfs) {
    RecordingComposer recording(1, seconds);
    if (noiseDbfs)
        recording.addNoise(1, *noiseDbfs);
    return {1, recording.interleaved()};
}

// Seconds one decoder takes over the whole of the audio; counts its calls.
double decodeOnce(const Audio& audio, int& calls) {
    calls = 0;
    const auto start = std::chrono::steady_clock::now();
    MultiLineDecoder decoder(
        audio.lines, [&](int, const CallerId&) { ++calls; }, [](const std::vector<int>&) {});
    const int64_t frameCount = int64_t(audio.frames.size()) / audio.lines;
    for (int64_t done = 0; done < frameCount; done += BlockFrames) {
        const int frames = int(std::min<int64_t>(BlockFrames, frameCount - done));
        decoder.process(audio.frames.data() + done * audio.lines, frames);
    }
    decoder.flush();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int usage() {
    std::fputs("usage: bench-decoder-speed FILE | --silence SECONDS | --noise DBFS SECONDS\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Audio> audio;
    if (argc == 3 && std::strcmp(argv[1], "--silence") == 0)
        audio = idleLine(std::atof(argv[2]), std::nullopt);
    else if (argc == 4 && std::strcmp(argv[1], "--noise") == 0)
        audio = idleLine(std::atof(argv[3]), std::atof(argv[2]));
    else if (argc == 2 && argv[1][0] != '-')
        audio = readRecording(argv[1]);
    else
        return usage();
    if (!audio) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    double best = 0;
    int calls = 0;
    for (int run = 0; run < Runs; ++run) {
        const double seconds = decodeOnce(*audio, calls);
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    std::fprintf(stderr, "%d calls\n", calls);
    std::printf("%.1f\n", double(audio->frames.size()) / best / 1e6);
    return 0;
}
