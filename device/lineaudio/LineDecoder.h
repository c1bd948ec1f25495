#pragma once

#include "device/lineaudio/DtmfClipReceiver.h"
#include "device/lineaudio/HighPassFilter.h"
#include "device/lineaudio/LineHistory.h"
#include "device/lineaudio/MessageArbiter.h"
#include "device/lineaudio/SecondOpinion.h"
#include "device/lineaudio/SoftFskReceiver.h"
#include "device/lineaudio/Squelch.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace lineaudio {

// Everything that listens to one telephone line: our ETSI (V.23) and Bell 202 FSK receivers and
// the DTMF receiver side by side on the filtered line, and spandsp's receivers of both as a
// second opinion where ours read a message broken. FSK receivers of either standard hear most
// bursts of both; the arbiter makes one caller identification of each message that the receivers
// read, and names it after the tones measured on the line, not after the receiver that read it.
//
// A squelch keeps every receiver asleep while the line is quiet. A block loud enough to hold
// anything wakes them, and they first hear the line's last quiet stretch before it, so that a
// message's start and what leads up to it reach them as if they had never slept; they sleep
// again once the line has been quiet for longer than any of them needs to finish what it heard.
class LineDecoder {
public:
    explicit LineDecoder(MessageArbiter::CallSink sink);
    LineDecoder(const LineDecoder&) = delete;
    LineDecoder& operator=(const LineDecoder&) = delete;

    void setReportBroken(bool report) { m_arbiter.setReportBroken(report); }

    // position: where samples[0] lies in the line's stream.
    void process(const int16_t* samples, int count, int64_t position);
    void flush();

private:
    void processBlock(const int16_t* samples, int count, int64_t position);
    void wake(int64_t position);
    void remember(const int16_t* samples, int count);
    void hear(const int16_t* samples, int count, int64_t position);
    std::optional<ClipStandard> standardOnTheLine(const ReceivedMessage& message) const;
    void offerOurFsk(const ReceivedMessage& message);

    // Samples wait here until a squelch block is full.
    std::array<int16_t, squelch::BlockSamples> m_block{};
    int m_inBlock = 0;
    int64_t m_blockStart = 0;
    bool m_awake = false;
    int m_quietSamples = 0;   // since the last loud block
    int64_t m_heardUntil = 0; // the end of what the receivers have heard
    // The latest samples the sleeping receivers did not hear, in blocks.
    std::vector<int16_t> m_lookBack;
    int m_lookBackNext = 0;

    HighPassFilter m_filter;
    std::vector<float> m_filtered;
    LineHistory m_history;
    MessageArbiter m_arbiter;
    SoftFskReceiver m_etsi;
    SoftFskReceiver m_bell;
    SecondOpinion m_secondOpinion;
    DtmfClipReceiver m_dtmf;
};

} // namespace lineaudio
