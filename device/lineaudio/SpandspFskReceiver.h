#pragma once

#include "device/lineaudio/ReceivedMessage.h"

#include <array>
#include <cstdint>
#include <memory>

struct adsi_rx_state_s;

namespace lineaudio {

// spandsp's own caller-ID receiver for one FSK standard (V.23 for ETSI, Bell 202 for CLASS), a
// second opinion beside ours: it frames messages itself and hands over only those whose checksum
// holds. Its modem's bits are tapped on their way to the framer, so that each message comes with
// the stream positions where it began and ended.
class SpandspFskReceiver {
public:
    SpandspFskReceiver(ClipStandard standard, MessageSink sink);
    ~SpandspFskReceiver();
    SpandspFskReceiver(const SpandspFskReceiver&) = delete;
    SpandspFskReceiver& operator=(const SpandspFskReceiver&) = delete;

    void process(const int16_t* samples, int count, int64_t position);

private:
    static void putBit(void* user, int bit);
    static void putMessage(void* user, const uint8_t* message, int length);

    ClipStandard m_standard;
    MessageSink m_sink;
    std::unique_ptr<adsi_rx_state_s, int (*)(adsi_rx_state_s*)> m_rx;
    // The framer's own bit handler, which the tap passes every bit on to.
    void (*m_framerBit)(void*, int) = nullptr;
    void* m_framerState = nullptr;
    // Where the latest bits were decided, enough for the longest message.
    std::array<int64_t, 4096> m_bitPositions{};
    uint64_t m_bits = 0;
    int64_t m_position = 0;
};

} // namespace lineaudio
