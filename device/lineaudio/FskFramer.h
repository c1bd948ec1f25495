#pragma once

#include "device/lineaudio/FskModem.h"
#include "device/lineaudio/ReceivedMessage.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

namespace lineaudio {

// Turns the bits of one FSK bit clock into messages: an idle run of more than ten mark bits, then
// asynchronous characters (a start bit, eight data bits with the lowest first, a stop bit) that
// carry the message type, the length, the body and the checksum.
class FskFramer {
public:
    FskFramer(ClipStandard standard, MessageSink sink);

    // One bit: its value, how clearly it stood apart (0 to 1), the tone energy it carried, and
    // the stream position where it ended.
    void putBit(bool bit, float margin, float energy, int64_t position);
    // A character as the bit clock reads it, its ten bits at once: the start bit, a space, then
    // the data and stop bits whose values sequence holds (the first in the lowest bit); each
    // bit's margin, energy and end as putBit takes them. The same as putting the bits one by one.
    void putCharacter(unsigned sequence, const std::array<float, CharacterBits>& margins,
                      const std::array<float, CharacterBits>& energies,
                      const std::array<int64_t, CharacterBits>& ends);
    // One bit of the line between characters, where no start bit opened one: a mark counts
    // towards the idle run before a message, a space breaks it.
    void putIdleBit(bool bit, float energy, int64_t position);
    // The line has carried no FSK for a while: a message being read is over, and the idle run
    // before the next one starts afresh.
    void carrierGone();
    // Whether a character put next, start bit first, gives its data and stop bits' values and
    // margins any say: not between messages, where its start bit cannot begin one, as then only
    // their number counts.
    bool heedsCharacter() const;

private:
    void frame(bool bit, float margin, float energy, int64_t position);
    // A character of the message being received, put where no character has begun.
    void continueMessage(unsigned sequence, const std::array<float, CharacterBits>& margins,
                         const std::array<float, CharacterBits>& energies,
                         const std::array<int64_t, CharacterBits>& ends);
    // Ends the message where the carrier is gone; true where it did.
    bool endOnCarrierLoss(float energy);
    void startMessage(int64_t position);
    void endCharacter(bool stopBit, float stopMargin);
    void finishMessage(bool complete);
    bool carrierLost(float energy);
    bool judgeIntact() const;

    ClipStandard m_standard;
    MessageSink m_sink;

    int m_ones = 0;
    int m_bitInCharacter = 0; // 0: waiting for a start bit; 1 to 8: data bits; 9: the stop bit
    unsigned m_character = 0; // the data bits so far of the character begun

    bool m_inMessage = false;
    QByteArray m_bytes;
    // The margins of the message's data and stop bits, in the order they came; and whether
    // every stop bit was a mark.
    std::vector<float> m_margins;
    bool m_framed = true;
    double m_energySum = 0;
    int m_energyBits = 0;
    int m_quietBits = 0;
    int64_t m_startSample = 0;
    int64_t m_position = 0;
};

} // namespace lineaudio
