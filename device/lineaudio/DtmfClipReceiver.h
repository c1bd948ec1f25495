#pragma once

#include "device/lineaudio/DtmfToneDetector.h"
#include "device/lineaudio/ReceivedMessage.h"

#include <cstdint>
#include <vector>

namespace lineaudio {

// Caller identification sent as DTMF digits: the tones of one burst, gathered until the line has
// been free of them for a while, make a message where they make one consistent message.
class DtmfClipReceiver {
public:
    explicit DtmfClipReceiver(MessageSink sink);

    // position: where samples[0] lies in the line's stream.
    void process(const float* samples, int count, int64_t position);
    // The stream has ended: what is gathered is judged now.
    void flush();

private:
    void addTone(const DtmfTone& tone);
    void judge();

    MessageSink m_sink;
    DtmfToneDetector m_detector;
    std::vector<DtmfTone> m_tones;
};

} // namespace lineaudio
