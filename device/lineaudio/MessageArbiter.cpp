#include "device/lineaudio/MessageArbiter.h"

#include "device/lineaudio/ClipParser.h"

#include <cmath>
#include <map>

namespace lineaudio {

namespace {

// Receivers finish the same burst within a few milliseconds of each other; separate calls on
// one line are seconds apart.
constexpr int64_t GatheringSpan = SampleRate / 2;

// Of two readings of the same bytes, the one whose receiver's tones fit the burst better names
// the standard; between equal fits, the clearer one.
bool nearerTone(const ReceivedMessage& a, const ReceivedMessage& b) {
    const float offsetA = std::abs(a.toneOffsetHz);
    const float offsetB = std::abs(b.toneOffsetHz);
    if (offsetA != offsetB)
        return offsetA < offsetB;
    return a.confidence > b.confidence;
}

} // namespace

MessageArbiter::MessageArbiter(CallSink sink)
    : m_sink(std::move(sink)) {}

void MessageArbiter::offer(const ReceivedMessage& message) {
    const std::optional<CallerId> id = parseCallerId(message);
    if (!id)
        return;
    if (m_readings.empty())
        m_closesAt = message.endSample + GatheringSpan;
    m_readings.push_back({message, *id});
}

void MessageArbiter::advanceTo(int64_t position) {
    if (!m_readings.empty() && position >= m_closesAt)
        decide();
}

void MessageArbiter::flush() {
    if (!m_readings.empty())
        decide();
}

void MessageArbiter::decide() {
    struct Tally {
        int votes = 0;
        float confidence = 0;
        const Reading* clearest = nullptr;
    };
    std::map<QByteArray, Tally> intact;
    const Reading* clearestBroken = nullptr;
    for (const Reading& reading : m_readings) {
        if (!reading.id.intact) {
            if (!clearestBroken || reading.message.confidence > clearestBroken->message.confidence)
                clearestBroken = &reading;
            continue;
        }
        Tally& tally = intact[reading.message.bytes];
        ++tally.votes;
        tally.confidence += reading.message.confidence;
        if (!tally.clearest || nearerTone(reading.message, tally.clearest->message))
            tally.clearest = &reading;
    }
    const Tally* best = nullptr;
    for (const auto& [bytes, tally] : intact)
        if (!best || tally.votes > best->votes ||
            (tally.votes == best->votes && tally.confidence > best->confidence))
            best = &tally;

    const Reading* chosen = best ? best->clearest : (m_reportBroken ? clearestBroken : nullptr);
    const std::optional<CallerId> call = chosen ? std::optional(chosen->id) : std::nullopt;
    m_readings.clear();
    if (call)
        m_sink(*call);
}

} // namespace lineaudio
