#pragma once

#include "device/lineaudio/DtmfClipReceiver.h"
#include "device/lineaudio/HighPassFilter.h"
#include "device/lineaudio/MessageArbiter.h"
#include "device/lineaudio/SoftFskReceiver.h"

#include <cstdint>
#include <vector>

namespace lineaudio {

// Everything that listens to one telephone line: the ETSI (V.23) and Bell 202 FSK receivers and
// the DTMF receiver, side by side on the filtered line. Both FSK receivers hear most bursts
// of either kind; the arbiter makes one caller identification of what they hear in one burst.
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
    HighPassFilter m_filter;
    std::vector<float> m_filtered;
    MessageArbiter m_arbiter;
    SoftFskReceiver m_etsi;
    SoftFskReceiver m_bell;
    DtmfClipReceiver m_dtmf;
};

} // namespace lineaudio
