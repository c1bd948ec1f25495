#pragma once

#include "device/lineaudio/FskFramer.h"

#include <complex>
#include <cstdint>

namespace lineaudio {

// Running totals of the space and mark tones mixed down to baseband: what lies between two
// totals is their integral over that stretch.
struct ToneTotals {
    std::complex<double> space;
    std::complex<double> mark;
};

// Recovers the bit timing of an FSK signal and integrates the mixed-down tones over each bit.
// A second-order loop keeps its bit boundaries on the transitions that the receiver reports, so
// it follows a sender whose bit rate is off by a few per cent; each bit goes to the clock's
// own framer.
class BitClock {
public:
    // bitsPerSample: the nominal bit rate over the sample rate.
    BitClock(float bitsPerSample, FskFramer framer);

    // A bit transition seen this many samples after the start of the sample that step() takes
    // next (negative: before it).
    void correct(float transitionOffset);

    // One sample: the totals before it, and its own mixed-down space and mark tones.
    void step(const ToneTotals& before, std::complex<float> space, std::complex<float> mark,
              int64_t position) {
        const float next = m_phase + m_rate;
        if (next < 1.0f) {
            m_phase = next;
            return;
        }
        endBit(before, space, mark, position);
        m_phase = next - 1.0f;
    }

private:
    void endBit(const ToneTotals& before, std::complex<float> space, std::complex<float> mark,
                int64_t position);

    float m_nominal;
    float m_rate;
    float m_phase = 0; // 0 to 1 across a bit; a bit ends where it wraps
    ToneTotals m_bitStart;
    FskFramer m_framer;
};

} // namespace lineaudio
