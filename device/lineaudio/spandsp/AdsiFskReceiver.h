#pragma once

#include "device/lineaudio/SpandspModule.h"

#include <array>
#include <cstdint>
#include <memory>

struct adsi_rx_state_s;

namespace lineaudio {

// spandsp's own caller-ID receiver for one FSK standard (V.23 for ETSI, Bell 202 for CLASS), a
// second opinion beside ours: it frames messages itself and hands over only those whose checksum
// holds. Its modem's bits are tapped on their way to the framer and noted with the block of
// samples they came in; a straight line through a message's bits places it in the stream.
class AdsiFskReceiver : public SpandspModule::Receiver {
public:
    AdsiFskReceiver(ClipStandard standard, MessageSink sink);
    ~AdsiFskReceiver() override;
    AdsiFskReceiver(const AdsiFskReceiver&) = delete;
    AdsiFskReceiver& operator=(const AdsiFskReceiver&) = delete;

    void process(const int16_t* samples, int count, int64_t position) override;

private:
    static void putBit(void* user, int bit);
    static void putMessage(void* user, const uint8_t* message, int length);

    static constexpr int BlockSamples = 16;

    ClipStandard m_standard;
    MessageSink m_sink;
    // Samples wait here until a block is full; blocks lie at whole multiples of their length in
    // the stream, however the stream is cut.
    std::array<int16_t, BlockSamples> m_block{};
    int m_inBlock = 0;
    std::unique_ptr<adsi_rx_state_s, int (*)(adsi_rx_state_s*)> m_rx;
    // The framer's own bit handler, which the tap passes every bit on to.
    void (*m_framerBit)(void*, int) = nullptr;
    void* m_framerState = nullptr;
    // Where the block that brought each of the latest bits ended, enough for the longest
    // message.
    std::array<int64_t, 4096> m_bitBlocks{};
    uint64_t m_bits = 0;
    int64_t m_blockEnd = 0;
};

} // namespace lineaudio
