#pragma once

#include "device/lineaudio/FskFramer.h"

#include <complex>
#include <cstdint>

namespace lineaudio {

// Recovers the bit timing of an FSK signal and integrates the mixed-down tones over each bit.
// A second-order loop keeps its bit boundaries on the transitions that the receiver reports, so
// it follows a sender whose bit rate is off by a few per cent; each bit goes to the clock's
// own framer.
class BitClock {
public:
    // bitsPerSample: the nominal bit rate over the sample rate; rateFactor: this clock's guess of
    // how far the sender's rate is off.
    BitClock(float bitsPerSample, float rateFactor, FskFramer framer);

    // A bit transition seen this many samples after the start of the sample that step() takes
    // next (negative: before it).
    void correct(float transitionOffset);

    // One sample of the space and mark tones mixed down to baseband.
    void step(std::complex<float> space, std::complex<float> mark, int64_t position);

private:
    void dump(int64_t position);

    float m_nominal;
    float m_rate;
    float m_phase = 0; // 0 to 1 across a bit; a bit ends where it wraps
    std::complex<float> m_space;
    std::complex<float> m_mark;
    FskFramer m_framer;
};

} // namespace lineaudio
