// The recording reader fed arbitrary bytes as a sound file, and what it reads fed to the line
// decoder. Whatever the file claims, opening either refuses it with a reason or gives one to four
// lines; every read gives whole frames, no more than asked for, and the end of the recording
// stays the end. The decoder's output passes the checks of every decoder output.
#include "LineAudioChecks.h"

#include "device/lineaudio/WavSource.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>

namespace {

using lineaudio::AudioSource;
using lineaudio::WavSource;

// Enough for any message, and a bound on files that expand a thousandfold.
constexpr int64_t MostFrames = 30 * lineaudio::SampleRate;
constexpr int FramesPerRead = 256;

// The input as a file with a path, in memory.
QByteArray asFile(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("fuzz-recording", 0);
    require(fd >= 0, "no memory file");
    require(ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == ssize_t(size),
            "cannot write the memory file");
    return "/proc/self/fd/" + QByteArray::number(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WavSource source(asFile(data, size), WavSource::Pace::AsFastAsPossible);
    const ControlStatus opened = source.open();
    if (!opened.ok) {
        require(!opened.description.isEmpty(), "a refusal without a reason");
        return 0;
    }
    const int lines = source.lines();
    require(lines >= 1 && lines <= lineaudio::MultiLineDecoder::MaxLines, "lines out of range");

    DecoderOutput output;
    lineaudio::MultiLineDecoder decoder = recordingDecoder(lines, output);
    std::array<int16_t, FramesPerRead * lineaudio::MultiLineDecoder::MaxLines> frames{};
    for (int64_t total = 0; total < MostFrames;) {
        const AudioSource::Read read = source.read(frames.data(), FramesPerRead);
        if (!read.failure.isEmpty())
            return 0;
        require(read.frames >= 0 && read.frames <= FramesPerRead, "a read of the wrong size");
        if (read.ended) {
            require(source.read(frames.data(), FramesPerRead).ended, "audio after the end");
            break;
        }
        decoder.process(frames.data(), read.frames);
        total += read.frames;
    }
    decoder.flush();
    return 0;
}
