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
    // bitsPerSample: the nominal bit rate over the sample rate.
    BitClock(float bitsPerSample, FskFramer framer);

    // A bit transition seen this many samples after the start of the sample that step() takes
    // next (negative: before it). Only a transition in a clear FSK signal may move the rate:
    // noise, ringing and DTMF would walk it away from the sender's.
    void correct(float transitionOffset, bool followRate);

    // The sender's rate as measured elsewhere, in bits per sample.
    void setRate(float bitsPerSample);

    // One sample of the space and mark tones mixed down to baseband.
    void step(std::complex<float> space, std::complex<float> mark, int64_t position) {
        const float next = m_phase + m_rate;
        if (next < 1.0f) {
            m_space += space;
            m_mark += mark;
            m_phase = next;
            return;
        }
        endBit(space, mark, position);
        m_phase = next - 1.0f;
    }

private:
    void endBit(std::complex<float> space, std::complex<float> mark, int64_t position);

    float m_nominal;
    float m_rate;
    float m_phase = 0; // 0 to 1 across a bit; a bit ends where it wraps
    // The tones integrated over the bit so far.
    std::complex<float> m_space;
    std::complex<float> m_mark;
    FskFramer m_framer;
};

} // namespace lineaudio
