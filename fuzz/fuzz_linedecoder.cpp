// The line decoder fed arbitrary bytes as audio. Input: one byte of settings (bits 0-1: lines
// less one; bit 2: report broken messages; bits 3-7: how the audio is cut into pieces), then
// 16-bit little-endian samples, interleaved one a line. Besides the checks every decoder output
// must pass, the audio is decoded twice, whole and in pieces: a decoder that works sample by
// sample gives the same calls and levels however its input is cut.
#include "LineAudioChecks.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using lineaudio::MultiLineDecoder;

DecoderOutput decode(const std::vector<int16_t>& frames, int lines, bool reportBroken,
                     int pieceFrames) {
    DecoderOutput output;
    MultiLineDecoder decoder = recordingDecoder(lines, output);
    decoder.setReportBroken(reportBroken);
    const int total = int(frames.size()) / lines;
    for (int at = 0; at < total; at += pieceFrames) {
        const int count = std::min(pieceFrames, total - at);
        decoder.process(frames.data() + size_t(at) * lines, count);
    }
    decoder.flush();
    require(decoder.position() == total, "frames lost or made up");
    return output;
}

bool sameCall(const DecoderOutput::Call& a, const DecoderOutput::Call& b) {
    return a.line == b.line && a.call.standard == b.call.standard &&
           a.call.number == b.call.number && a.call.numberAbsence == b.call.numberAbsence &&
           a.call.name == b.call.name && a.call.intact == b.call.intact &&
           a.call.startSample == b.call.startSample;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const int lines = 1 + (data[0] & 3);
    const bool reportBroken = data[0] & 4;
    // 1 to 32 frames a piece, then 7 more for every step, so that pieces cross the 200 ms level
    // windows at many places.
    const int pieceFrames = 1 + (data[0] >> 3) * 7;
    std::vector<int16_t> frames((size - 1) / 2 / lines * lines);
    if (!frames.empty())
        std::memcpy(frames.data(), data + 1, frames.size() * sizeof(int16_t));

    const DecoderOutput whole =
        decode(frames, lines, reportBroken, std::max<int>(1, frames.size()));
    const DecoderOutput pieces = decode(frames, lines, reportBroken, pieceFrames);
    require(whole.levels == pieces.levels, "levels depend on how the audio is cut");
    require(whole.calls.size() == pieces.calls.size(), "calls depend on how the audio is cut");
    for (size_t i = 0; i < whole.calls.size(); ++i)
        require(sameCall(whole.calls[i], pieces.calls[i]),
                "a call depends on how the audio is cut");
    for (const DecoderOutput::Call& call : whole.calls)
        require(reportBroken || call.call.intact, "a broken message reported unasked");
    return 0;
}
