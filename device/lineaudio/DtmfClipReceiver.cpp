#include "device/lineaudio/DtmfClipReceiver.h"

#include "device/lineaudio/DtmfFramer.h"

namespace lineaudio {

namespace {

// Longer than any pause between the keys of one message.
constexpr int64_t BurstGap = SampleRate * 2 / 5;
// A burst longer than any message is dialling or noise: its oldest tones are let go.
constexpr size_t MaxTones = 64;

} // namespace

DtmfClipReceiver::DtmfClipReceiver(MessageSink sink)
    : m_sink(std::move(sink))
    , m_detector([this](const DtmfTone& tone) { addTone(tone); }) {}

void DtmfClipReceiver::process(const float* samples, int count, int64_t position) {
    m_detector.process(samples, count, position);
    if (!m_tones.empty() && position + count - m_tones.back().end > BurstGap)
        judge();
}

void DtmfClipReceiver::flush() {
    m_detector.flush();
    if (!m_tones.empty())
        judge();
}

void DtmfClipReceiver::addTone(const DtmfTone& tone) {
    if (!m_tones.empty() && tone.start - m_tones.back().end > BurstGap)
        judge();
    if (m_tones.size() == MaxTones)
        m_tones.erase(m_tones.begin());
    m_tones.push_back(tone);
}

void DtmfClipReceiver::judge() {
    const std::optional<DtmfMessage> framed = frameDtmfMessage(std::move(m_tones));
    m_tones.clear();
    if (!framed)
        return;
    ReceivedMessage message;
    message.standard = ClipStandard::Dtmf;
    message.bytes = framed->digits;
    message.intact = true;
    message.confidence = 1.0f;
    message.startSample = framed->start;
    message.endSample = framed->end;
    m_sink(message);
}

} // namespace lineaudio
