#pragma once

#include "device/lineaudio/FskModem.h"

#include <optional>

namespace lineaudio {

// Measures the sender's bit rate at the start of a burst: its bit transitions lie on a grid of
// whole bits, so a straight line through their times gives the bit length. The channel seizure
// (a transition every bit) tells it within 64 bits, far sooner than a timing loop could learn
// it, so the clock meets the message at the sender's rate, whatever a sender runs off by.
class BitRateEstimator {
public:
    // nominalBitSamples: the bit length the modem's standard gives, in samples.
    explicit BitRateEstimator(double nominalBitSamples);

    // A transition at this time (in samples); clear: whether the line carries clear FSK. Returns
    // the bit rate, in bits per sample, once a burst, when enough transitions tell it.
    std::optional<float> transition(double time, bool clear) {
        if (!clear) {
            unclearTransition(time);
            return std::nullopt;
        }
        return clearTransition(time);
    }
    // The same for a transition where the line carries no clear FSK, most of them in noise: it
    // can only end the burst, and tells no rate.
    void unclearTransition(double time) {
        // A short dip in a noisy burst leaves the fit as it is; a longer one ends the burst.
        if (time - m_lastClearTime > BurstOverUnclearBits * m_nominal)
            m_running = false;
    }
    // The line has carried no clear FSK for longer than a burst's dips last, whether or not
    // any transition came in that time.
    void endBurst() { m_running = false; }
    // Whether a burst is being measured: else a transition without clear FSK changes nothing.
    bool measuring() const { return m_running; }

private:
    std::optional<float> clearTransition(double time);
    void restart(double time);
    double slope() const;

    double m_nominal;
    bool m_running = false;
    double m_lastTime = 0;
    double m_lastClearTime = 0;
    double m_firstTime = 0;
    // Least-squares fit of time against bit count over the burst so far.
    double m_bits = 0;
    int m_count = 0;
    double m_sumBits = 0;
    double m_sumTimes = 0;
    double m_sumBitsSquared = 0;
    double m_sumBitsTimes = 0;
};

} // namespace lineaudio
