#pragma once

#include "device/lineaudio/BitClock.h"
#include "device/lineaudio/BitRateEstimator.h"
#include "device/lineaudio/FskCorrelator.h"
#include "device/lineaudio/FskModem.h"
#include "device/lineaudio/ReceivedMessage.h"

#include <cstdint>
#include <vector>

namespace lineaudio {

// A soft-decision receiver for one FSK modem. The line is mixed down at the space and mark
// tones; a sliding correlator one bit long tells, sample by sample, which tone holds the last
// bit's length; a bit clock reads characters off it from their start bits and frames messages.
// The clock and the rate estimator wake at the first block that holds clear FSK, reading from a
// little before it, and rest once the line has carried none for longer than a burst's dips
// last: on a line of silence, speech or ringing only the correlator runs.
class SoftFskReceiver {
public:
    SoftFskReceiver(ClipStandard standard, MessageSink sink);

    // Two receivers on the same line, whose correlators run side by side; first reads each
    // block before second. position: where samples[0] lies in the line's sample stream.
    static void processBoth(SoftFskReceiver& first, SoftFskReceiver& second, const float* samples,
                            int count, int64_t position);
    // The line goes unheard from position on (its decoder sleeps through the quiet): an awake
    // clock rests there as after a burst, instead of stepping bit by bit across the gap at the
    // next block it is given.
    void rest(int64_t position);

private:
    void readBlock(int count, int64_t position);
    // The bit transitions among count samples from position on (where the mark tone's lead over
    // the space tone, the ring's difference, changes sign) go to the rate estimator; a rate it
    // measures is kept in m_rateChanges with the sample from which it holds. clear: whether each
    // sample carried clear FSK; anyClear: whether any did.
    void findTransitions(int count, int64_t position, const uint8_t* clear, bool anyClear);
    // While the clock rests: the block's last samples, which it reads first once it wakes, are
    // kept in the correlator's ring.
    void keepLookBack(int count, int64_t position);
    // The look-back starts afresh at position where the line's samples do not go on from it.
    void restartLookBackAfterGap(int64_t position);
    // At the block from position on.
    void wake(int64_t position);

    int m_window;    // correlator length in samples, about one bit
    int m_restAfter; // samples without clear FSK after which the clock rests
    FskCorrelator m_correlator;
    float m_previousDifference = 0;
    BitRateEstimator m_rateEstimator;
    struct RateChange {
        int sample = 0; // in the block
        float bitsPerSample = 0;
    };
    std::vector<RateChange> m_rateChanges;
    std::vector<int> m_crossings; // the block's samples where a transition lies before them
    BitClock m_clock;
    bool m_awake = false;
    int64_t m_lastClear = 0;
    // The look-back: the correlator's outputs in its ring from m_lookBackFrom up to
    // m_lookBackUntil.
    int64_t m_lookBackFrom = 0;
    int64_t m_lookBackUntil = 0;
    float m_differenceBeforeLookBack = 0;
};

} // namespace lineaudio
