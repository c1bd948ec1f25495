#pragma once

#include "device/lineaudio/BitClock.h"
#include "device/lineaudio/BitRateEstimator.h"
#include "device/lineaudio/ReceivedMessage.h"

#include <complex>
#include <cstdint>
#include <vector>

namespace lineaudio {

// The tones and rate of an FSK caller-ID modem, as spandsp defines them.
struct FskModem {
    int spaceHz;
    int markHz;
    float bitRate;
};
FskModem fskModemFor(ClipStandard standard);

// A soft-decision receiver for one FSK modem. The line is mixed down at the space and mark
// tones; a sliding correlator one bit long shows where the bits change; a bit clock that follows
// those transitions integrates the mixed signal over whole bits and frames messages.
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
    // The correlator crossed zero this far (0 to 1) from previousSample to the next.
    void transition(float crossing, int64_t previousSample);

    Mixer m_space;
    Mixer m_mark;
    int m_window;          // correlator length in samples, about one bit
    int m_delay;           // how far the bit clock runs behind the correlator
    float m_transitionLag; // samples from a correlator crossing back to the bit boundary
    std::vector<std::complex<float>> m_spaceRing;
    std::vector<std::complex<float>> m_markRing;
    std::vector<float> m_powerRing;
    int m_ringIndex = 0;
    int m_delayedIndex = 0;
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
