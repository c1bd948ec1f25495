#pragma once

#include "device/lineaudio/ReceivedMessage.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

struct dtmf_rx_state_s;

namespace lineaudio {

// Caller identification sent as DTMF digits: spandsp's DTMF receiver hears the digits; a message
// runs to its terminator ('#' or 'C') and is dropped when none comes within ten seconds.
class DtmfClipReceiver {
public:
    explicit DtmfClipReceiver(MessageSink sink);
    ~DtmfClipReceiver();
    DtmfClipReceiver(const DtmfClipReceiver&) = delete;
    DtmfClipReceiver& operator=(const DtmfClipReceiver&) = delete;

    void process(const int16_t* samples, int count, int64_t position);

private:
    static void putDigits(void* user, const char* digits, int length);
    void addDigit(char digit);

    MessageSink m_sink;
    std::unique_ptr<dtmf_rx_state_s, int (*)(dtmf_rx_state_s*)> m_rx;
    QByteArray m_digits;
    int64_t m_blockEnd = 0;
    int64_t m_startSample = 0;
};

} // namespace lineaudio
