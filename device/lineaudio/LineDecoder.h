#pragma once

#include "device/lineaudio/DtmfClipReceiver.h"
#include "device/lineaudio/HighPassFilter.h"
#include "device/lineaudio/LineHistory.h"
#include "device/lineaudio/MessageArbiter.h"
#include "device/lineaudio/SoftFskReceiver.h"
#include "device/lineaudio/SpandspFskReceiver.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace lineaudio {

// Everything that listens to one telephone line: our ETSI (V.23) and Bell 202 FSK receivers,
// spandsp's receivers of both as a second opinion, and the DTMF receiver, side by side on the
// filtered line. FSK receivers of either standard hear most bursts of both; the arbiter makes
// one caller identification of each message that the receivers read, and names it after the tones
// measured on the line, not after the receiver that read it.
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
    void processSlice(const int16_t* samples, int count, int64_t position);
    std::optional<ClipStandard> standardOnTheLine(const ReceivedMessage& message) const;

    HighPassFilter m_filter;
    std::vector<float> m_filtered;
    std::vector<int16_t> m_filtered16;
    LineHistory m_history;
    MessageArbiter m_arbiter;
    SoftFskReceiver m_etsi;
    SoftFskReceiver m_bell;
    SpandspFskReceiver m_spandspEtsi;
    SpandspFskReceiver m_spandspBell;
    DtmfClipReceiver m_dtmf;
};

} // namespace lineaudio
