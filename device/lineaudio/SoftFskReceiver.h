#pragma once

#include "device/lineaudio/BitClock.h"
#include "device/lineaudio/BitRateEstimator.h"
#include "device/lineaudio/FskCorrelator.h"
#include "device/lineaudio/FskModem.h"
#include "device/lineaudio/ReceivedMessage.h"

#include <cstdint>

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
    void readBlock(int count, int64_t position);

    int m_window; // correlator length in samples, about one bit
    FskCorrelator m_correlator;
    float m_previousDifference = 0;
    BitRateEstimator m_rateEstimator;
    BitClock m_clock;
};

} // namespace lineaudio
