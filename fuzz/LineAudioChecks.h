#pragma once

#include "Require.h"

#include "device/lineaudio/MultiLineDecoder.h"

#include <vector>

// What the line-audio fuzz targets check of a decoder's output, whatever audio it was given:
// calls on lines that exist, one level per line on the device's 0 to 30 scale.
struct DecoderOutput {
    struct Call {
        int line;
        lineaudio::CallerId call;
    };
    std::vector<Call> calls;
    std::vector<std::vector<int>> levels;
};

inline lineaudio::MultiLineDecoder recordingDecoder(int lines, DecoderOutput& output) {
    return lineaudio::MultiLineDecoder(
        lines,
        [&output, lines](int line, const lineaudio::CallerId& call) {
            require(line >= 1 && line <= lines, "a call on a line that does not exist");
            output.calls.push_back({line, call});
        },
        [&output, lines](const std::vector<int>& levels) {
            require(int(levels.size()) == lines, "not one level a line");
            for (int level : levels)
                require(level >= 0 && level <= 30, "a level off the device's scale");
            output.levels.push_back(levels);
        });
}
