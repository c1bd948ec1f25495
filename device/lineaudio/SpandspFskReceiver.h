#pragma once

#include "device/lineaudio/ReceivedMessage.h"

#include <cstdint>
#include <memory>

struct adsi_rx_state_s;

namespace lineaudio {

// spandsp's own ADSI receiver for one FSK standard. It only delivers messages whose checksum
// holds. Its carrier detection is lowered so that it hears weak lines too.
class SpandspFskReceiver {
public:
    SpandspFskReceiver(ClipStandard standard, MessageSink sink);
    ~SpandspFskReceiver();
    SpandspFskReceiver(const SpandspFskReceiver&) = delete;
    SpandspFskReceiver& operator=(const SpandspFskReceiver&) = delete;

    void process(const int16_t* samples, int count, int64_t position);

private:
    static void putMessage(void* user, const uint8_t* message, int length);

    ClipStandard m_standard;
    MessageSink m_sink;
    std::unique_ptr<adsi_rx_state_s, int (*)(adsi_rx_state_s*)> m_rx;
    int64_t m_blockEnd = 0;
};

} // namespace lineaudio
