#include "device/lineaudio/FskFramer.h"

#include <algorithm>
#include <numbers>
#include <numeric>

namespace lineaudio {

namespace {

// A message starts after more than this many mark bits in a row (the channel's idle state).
constexpr int IdleMarkBits = 10;
// The longest message: type, length, 255 body bytes, checksum.
constexpr int MaxMessageBytes = 258;
// Two wrong bits in one message can cancel in the checksum; such a pair hides among the least
// clear bits. A message whose second least clear bit is below this counts as unsure.
constexpr float MinSecondMargin = 0.03f;
// The carrier is taken as gone after this many bits far below the message's mean energy.
constexpr int QuietBitsForLoss = 8;
constexpr float QuietEnergyRatio = 1.0f / 20;

} // namespace

FskFramer::FskFramer(ClipStandard standard, float bitRate, MessageSink sink)
    : m_standard(standard)
    , m_sink(std::move(sink))
    , m_bitRate(bitRate) {}

void FskFramer::putBit(bool bit, float margin, float energy, std::complex<float> mark,
                       int64_t position) {
    m_position = position;
    frame(bit, margin, energy, position);
    followMarkTone(bit, mark);
}

void FskFramer::frame(bool bit, float margin, float energy, int64_t position) {
    if (m_inMessage && carrierLost(energy)) {
        finishMessage(false);
        m_bitInCharacter = 0;
        m_ones = 0;
        return;
    }
    if (m_bitInCharacter == 0) {
        if (bit) {
            ++m_ones;
            return;
        }
        if (m_ones > IdleMarkBits) {
            if (m_inMessage)
                finishMessage(false);
            m_toneOffsetHz = float(std::arg(m_markTurn) / (2 * std::numbers::pi) * m_bitRate);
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

void FskFramer::followMarkTone(bool bit, std::complex<float> mark) {
    if (!bit) {
        m_markTurn = 0;
        m_previousMark = 0;
        return;
    }
    m_markTurn += std::complex<double>(mark * std::conj(m_previousMark));
    m_previousMark = mark;
}

void FskFramer::startMessage(int64_t position) {
    m_inMessage = true;
    m_bytes.clear();
    m_margins.clear();
    m_framingError = false;
    m_energySum = 0;
    m_energyBits = 0;
    m_quietBits = 0;
    m_startSample = position;
}

void FskFramer::endCharacter(bool stopBit, float stopMargin) {
    if (!m_inMessage)
        return;
    m_margins.push_back(stopMargin);
    if (!stopBit)
        m_framingError = true;
    m_bytes.append(char(m_character));
    const int expected = m_bytes.size() >= 2 ? uint8_t(m_bytes[1]) + 3 : MaxMessageBytes;
    if (m_bytes.size() >= expected)
        finishMessage(true);
}

bool FskFramer::carrierLost(float energy) {
    const bool quiet =
        m_energyBits > 0 && energy < QuietEnergyRatio * float(m_energySum / m_energyBits);
    if (quiet)
        return ++m_quietBits >= QuietBitsForLoss;
    m_quietBits = 0;
    m_energySum += energy;
    ++m_energyBits;
    return false;
}

void FskFramer::finishMessage(bool complete) {
    m_inMessage = false;
    if (m_bytes.size() < 2)
        return;
    unsigned sum = 0;
    for (const char byte : m_bytes)
        sum += uint8_t(byte);
    const bool sumHolds = complete && (sum & 0xFF) == 0;

    std::vector<float> sorted = m_margins;
    std::partial_sort(sorted.begin(), sorted.begin() + std::min<size_t>(2, sorted.size()),
                      sorted.end());
    const bool sure = sorted.size() >= 2 && sorted[1] >= MinSecondMargin;

    ReceivedMessage message;
    message.standard = m_standard;
    message.bytes = complete ? m_bytes.left(m_bytes.size() - 1) : m_bytes;
    message.intact = sumHolds && !m_framingError && sure;
    message.confidence =
        m_margins.empty()
            ? 0.0f
            : std::accumulate(m_margins.begin(), m_margins.end(), 0.0f) / float(m_margins.size());
    message.toneOffsetHz = m_toneOffsetHz;
    message.startSample = m_startSample;
    message.endSample = m_position;
    m_sink(message);
}

} // namespace lineaudio
