#pragma once

#include <utility>

namespace lineaudio {

// Runs work with a frame's lines as the compile-time sequence 0, 1, ... where a device has one,
// two or four lines, so that a loop over frames can write its lines out one after another and the
// compiler moves whole frames in vector registers. Returns false for another count, whose frames
// the caller goes through itself.
template <typename Work>
bool withLinesWrittenOut(int lines, Work&& work) {
    switch (lines) {
    case 1:
        work(std::make_integer_sequence<int, 1>());
        return true;
    case 2:
        work(std::make_integer_sequence<int, 2>());
        return true;
    case 4:
        work(std::make_integer_sequence<int, 4>());
        return true;
    default:
        return false;
    }
}

} // namespace lineaudio
