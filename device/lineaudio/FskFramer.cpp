#include "device/lineaudio/FskFramer.h"

#include <algorithm>
#include <numeric>

namespace lineaudio {

namespace {

// A message starts after more than this many mark bits in a row (the channel's idle state).
constexpr int IdleMarkBits = 10;
// The longest message: type, length, 255 body bytes, checksum.
constexpr int MaxMessageBytes = 258;
// Two wrong bits in one message can cancel in the checksum; such a pair hides among the least
// clear bits. A message whose second least clear bit is below this counts as unsure.
constexpr float MinSecondMargin = 0.05f;
// The carrier is taken as gone after this many bits far below the message's mean energy.
constexpr int QuietBitsForLoss = 8;
constexpr float QuietEnergyRatio = 1.0f / 20;
constexpr int StopBit = CharacterBits - 1;

bool checksumHolds(const QByteArray& bytes) {
    unsigned sum = 0;
    for (const char byte : bytes)
        sum += uint8_t(byte);
    return (sum & 0xFF) == 0;
}

// The value of a character's bit: the start bit a space, then the bits of sequence.
bool valueOf(unsigned sequence, int bit) {
    return bit > 0 && ((sequence >> (bit - 1)) & 1) != 0;
}

} // namespace

FskFramer::FskFramer(ClipStandard standard, MessageSink sink)
    : m_standard(standard)
    , m_sink(std::move(sink)) {}

void FskFramer::putBit(bool bit, float margin, float energy, int64_t position) {
    m_position = position;
    frame(bit, margin, energy, position);
}

void FskFramer::putCharacter(unsigned sequence, const std::array<float, CharacterBits>& margins,
                             const std::array<float, CharacterBits>& energies,
                             const std::array<int64_t, CharacterBits>& ends) {
    // Between messages, where its start bit begins none, a character only breaks the idle run.
    if (!heedsCharacter()) {
        m_position = ends.back();
        m_ones = 0;
        return;
    }
    // Its start bit opens the message's next character.
    if (m_inMessage && m_bitInCharacter == 0 && m_ones <= IdleMarkBits) {
        continueMessage(sequence, margins, energies, ends);
        return;
    }
    // A message to begin, or a character that a carrier's loss left begun: bit by bit.
    for (int bit = 0; bit < CharacterBits; ++bit)
        putBit(valueOf(sequence, bit), margins[bit], energies[bit], ends[bit]);
}

// What frame does with each bit in turn. Only the carrier's loss ends the message before the
// stop bit: the data bits before the one it goes with join the message, the bits after it fall
// on a line without one.
void FskFramer::continueMessage(unsigned sequence, const std::array<float, CharacterBits>& margins,
                                const std::array<float, CharacterBits>& energies,
                                const std::array<int64_t, CharacterBits>& ends) {
    m_ones = 0;
    int heard = 0; // the bits before the one the carrier goes with
    while (heard < CharacterBits && !carrierLost(energies[heard]))
        ++heard;
    const int dataBits = std::clamp(heard - 1, 0, StopBit - 1);
    m_margins.insert(m_margins.end(), margins.begin() + 1, margins.begin() + 1 + dataBits);
    if (heard < CharacterBits) {
        m_position = ends[heard];
        finishMessage(false);
        for (int bit = heard + 1; bit < CharacterBits; ++bit)
            putBit(valueOf(sequence, bit), margins[bit], energies[bit], ends[bit]);
        return;
    }
    m_position = ends.back();
    m_character = sequence & 0xFFu;
    endCharacter(valueOf(sequence, StopBit), margins.back());
}

void FskFramer::putIdleBit(bool bit, float energy, int64_t position) {
    m_position = position;
    // Whatever character the carrier's loss cut short is over.
    m_bitInCharacter = 0;
    if (!endOnCarrierLoss(energy))
        m_ones = bit ? m_ones + 1 : 0;
}

void FskFramer::carrierGone() {
    if (m_inMessage)
        finishMessage(false);
    m_bitInCharacter = 0;
    m_ones = 0;
}

bool FskFramer::heedsCharacter() const {
    return m_inMessage || m_bitInCharacter != 0 || m_ones > IdleMarkBits;
}

bool FskFramer::endOnCarrierLoss(float energy) {
    if (!m_inMessage || !carrierLost(energy))
        return false;
    finishMessage(false);
    m_bitInCharacter = 0;
    m_ones = 0;
    return true;
}

void FskFramer::frame(bool bit, float margin, float energy, int64_t position) {
    if (endOnCarrierLoss(energy))
        return;
    if (m_bitInCharacter == 0) {
        if (bit) {
            ++m_ones;
            return;
        }
        if (m_ones > IdleMarkBits) {
            if (m_inMessage)
                finishMessage(false);
            startMessage(position);
        }
        m_ones = 0;
        m_bitInCharacter = 1;
        m_character = 0;
        return;
    }
    if (m_bitInCharacter <= 8) {
        m_character = (m_character >> 1) | (bit ? 0x80u : 0u);
        if (m_inMessage)
            m_margins.push_back(margin);
        ++m_bitInCharacter;
        return;
    }
    m_bitInCharacter = 0;
    endCharacter(bit, margin);
}

void FskFramer::startMessage(int64_t position) {
    m_inMessage = true;
    m_bytes.clear();
    m_margins.clear();
    m_framed = true;
    m_energySum = 0;
    m_energyBits = 0;
    m_quietBits = 0;
    m_startSample = position;
}

void FskFramer::endCharacter(bool stopBit, float stopMargin) {
    if (!m_inMessage)
        return;
    m_margins.push_back(stopMargin);
    m_framed = m_framed && stopBit;
    m_bytes.append(char(m_character));
    const int expected = m_bytes.size() >= 2 ? uint8_t(m_bytes[1]) + 3 : MaxMessageBytes;
    if (m_bytes.size() >= expected)
        finishMessage(true);
}

// Inlined, a character's bits test it in turn with the energy sums in registers.
[[gnu::always_inline]] inline bool FskFramer::carrierLost(float energy) {
    const bool quiet =
        m_energyBits > 0 && energy < QuietEnergyRatio * float(m_energySum / m_energyBits);
    if (quiet)
        return ++m_quietBits >= QuietBitsForLoss;
    m_quietBits = 0;
    m_energySum += energy;
    ++m_energyBits;
    return false;
}

// A complete message is intact when its checksum holds, every stop bit is a mark, and the
// receiver was sure of its bits. Nothing is mended: an 8-bit sum that a single flipped bit
// spoils is just as easily met by a wrong bit and its guessed repair, and a wrong number is worse
// than none.
bool FskFramer::judgeIntact() const {
    if (m_margins.size() < 2)
        return false;
    std::vector<float> sorted = m_margins;
    std::partial_sort(sorted.begin(), sorted.begin() + 2, sorted.end());
    if (sorted[1] < MinSecondMargin)
        return false;
    return m_framed && checksumHolds(m_bytes);
}

void FskFramer::finishMessage(bool complete) {
    m_inMessage = false;
    if (m_bytes.size() < 2)
        return;
    ReceivedMessage message;
    message.standard = m_standard;
    message.intact = complete && judgeIntact();
    message.bytes = complete ? m_bytes.left(m_bytes.size() - 1) : m_bytes;
    message.confidence =
        m_margins.empty()
            ? 0.0f
            : std::accumulate(m_margins.begin(), m_margins.end(), 0.0f) / float(m_margins.size());
    message.startSample = m_startSample;
    message.endSample = m_position;
    m_sink(message);
}

} // namespace lineaudio
