#pragma once

#include "device/lineaudio/BitClock.h"
#include "device/lineaudio/BitRateEstimator.h"
#include "device/lineaudio/FskModem.h"
#include "device/lineaudio/ReceivedMessage.h"

#include <complex>
#include <cstdint>
#include <vector>

namespace lineaudio {

// A soft-decision receiver for one FSK modem. The line is mixed down at the space and mark
// tones; a sliding correlator one bit long tells, sample by sample, which tone holds the last
// bit's length; a bit clock reads characters off it from their start bits and frames messages.
class SoftFskReceiver {
public:
    SoftFskReceiver(ClipStandard standard, MessageSink sink);

    // position: where samples[0] lies in the line's sample stream.
    void process(const float* samples, int count, int64_t position);

private:
    // A complex oscillator read from a table one period long.
    class Mixer {
    public:
        explicit Mixer(int frequencyHz);
        std::complex<float> mix(float sample) {
            const std::complex<float> out = sample * m_table[m_index];
            if (++m_index == m_table.size())
                m_index = 0;
            return out;
        }

    private:
        std::vector<std::complex<float>> m_table;
        size_t m_index = 0;
    };

    void refreshSums();

    Mixer m_space;
    Mixer m_mark;
    int m_window; // correlator length in samples, about one bit
    std::vector<std::complex<float>> m_spaceRing;
    std::vector<std::complex<float>> m_markRing;
    std::vector<float> m_powerRing;
    int m_ringIndex = 0;
    std::complex<float> m_spaceSum;
    std::complex<float> m_markSum;
    float m_powerSum = 0;
    float m_clearToneShare = 0;
    float m_clarity = 0; // above 0 while the tones hold most of the line's power
    int m_sinceRefresh = 0;
    float m_previousDifference = 0;
    BitRateEstimator m_rateEstimator;
    BitClock m_clock;
};

} // namespace lineaudio
