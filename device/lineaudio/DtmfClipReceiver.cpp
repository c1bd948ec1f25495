#include "device/lineaudio/DtmfClipReceiver.h"

#include <spandsp.h>

#include <algorithm>

namespace lineaudio {

namespace {

// Digits are placed in the stream to within one block.
constexpr int BlockSamples = 80;
// A message without its terminator by then is noise, or a digit was lost.
constexpr int64_t MessageTimeout = 10 * SampleRate;
constexpr int MaxDigits = 64;
// The receiver's default threshold misses a weak line at -35 dBFS.
constexpr int ThresholdDbm0 = -45;

} // namespace

DtmfClipReceiver::DtmfClipReceiver(MessageSink sink)
    : m_sink(std::move(sink))
    , m_rx(dtmf_rx_init(nullptr, &DtmfClipReceiver::putDigits, this), &dtmf_rx_free) {
    dtmf_rx_parms(m_rx.get(), false, -1, -1, ThresholdDbm0);
}

DtmfClipReceiver::~DtmfClipReceiver() = default;

void DtmfClipReceiver::process(const int16_t* samples, int count, int64_t position) {
    for (int done = 0; done < count;) {
        const int block = std::min(BlockSamples, count - done);
        m_blockEnd = position + done + block;
        if (!m_digits.isEmpty() && m_blockEnd - m_startSample > MessageTimeout)
            m_digits.clear();
        dtmf_rx(m_rx.get(), samples + done, block);
        done += block;
    }
}

void DtmfClipReceiver::putDigits(void* user, const char* digits, int length) {
    auto* self = static_cast<DtmfClipReceiver*>(user);
    for (int i = 0; i < length; ++i)
        self->addDigit(digits[i]);
}

void DtmfClipReceiver::addDigit(char digit) {
    if (m_digits.isEmpty())
        m_startSample = m_blockEnd;
    m_digits.append(digit);
    if (digit != '#' && digit != 'C') {
        if (m_digits.size() > MaxDigits)
            m_digits.clear();
        return;
    }
    ReceivedMessage message;
    message.standard = ClipStandard::Dtmf;
    message.bytes = m_digits;
    message.intact = true;
    message.confidence = 1.0f;
    message.startSample = m_startSample;
    message.endSample = m_blockEnd;
    m_digits.clear();
    m_sink(message);
}

} // namespace lineaudio
