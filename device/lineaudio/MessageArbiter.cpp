#include "device/lineaudio/MessageArbiter.h"

#include "device/lineaudio/ClipParser.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace lineaudio {

namespace {

// Readings of the same message end within this of each other.
constexpr int64_t GatheringSpan = SampleRate / 4;
// The longest FSK message: 258 characters of ten bits at 1200 bit/s. A message that nobody read
// intact waits this long from its start for a reading that covers it.
constexpr int64_t LongestMessage = 258 * 10 * SampleRate / 1200;

int64_t overlap(int64_t startA, int64_t endA, int64_t startB, int64_t endB) {
    return std::min(endA, endB) - std::max(startA, startB);
}

// The order in which readings are taken: as they ended on the line, the same whatever order
// the receivers offered them in.
bool takenBefore(const ReceivedMessage& a, const ReceivedMessage& b) {
    return std::tie(a.endSample, a.startSample, a.secondOpinion, a.standard, a.bytes, a.intact,
                    a.confidence) < std::tie(b.endSample, b.startSample, b.secondOpinion,
                                             b.standard, b.bytes, b.intact, b.confidence);
}

} // namespace

MessageArbiter::MessageArbiter(CallSink sink, StandardNamer namer)
    : m_sink(std::move(sink))
    , m_namer(std::move(namer)) {}

void MessageArbiter::offer(const ReceivedMessage& message) {
    if (const std::optional<CallerId> id = parseCallerId(message))
        m_offered.push_back({message, *id});
}

void MessageArbiter::advanceTo(int64_t position) {
    // Every reading that ended before this has been offered.
    const int64_t complete = position - ReadingLatency;
    admitUntil(complete);
    decideUntil(complete);
}

void MessageArbiter::flush() {
    admitUntil(INT64_MAX);
    decideUntil(INT64_MAX);
}

void MessageArbiter::admitUntil(int64_t time) {
    std::vector<Reading> due;
    auto later =
        std::stable_partition(m_offered.begin(), m_offered.end(),
                              [time](const Reading& r) { return r.message.endSample <= time; });
    std::move(m_offered.begin(), later, std::back_inserter(due));
    m_offered.erase(m_offered.begin(), later);
    std::sort(due.begin(), due.end(),
              [](const Reading& a, const Reading& b) { return takenBefore(a.message, b.message); });
    for (const Reading& reading : due) {
        // Messages that closed before this reading ended are complete without it.
        decideUntil(reading.message.endSample - 1);
        admit(reading);
    }
}

void MessageArbiter::admit(const Reading& reading) {
    const ReceivedMessage& m = reading.message;
    Message* best = nullptr;
    int64_t bestOverlap = 0;
    for (Message& message : m_open) {
        const int64_t shared =
            overlap(m.startSample, m.endSample, message.startSample, message.endSample);
        if (shared >= 0 && (!best || shared > bestOverlap)) {
            best = &message;
            bestOverlap = shared;
        }
    }
    if (!best) {
        // A straggler of a message already reported.
        if (m.startSample < m_reportedUntil)
            return;
        m_open.push_back({});
        best = &m_open.back();
        best->startSample = m.startSample;
        best->endSample = m.endSample;
    }
    // A receiver that framed the message and found its checksum right placed it well.
    if (m.intact) {
        best->startSample =
            best->framed ? std::min(best->startSample, m.startSample) : m.startSample;
        best->endSample = best->framed ? std::max(best->endSample, m.endSample) : m.endSample;
        best->framed = true;
    }
    best->readings.push_back(reading);
}

int64_t MessageArbiter::decisionTime(const Message& message) {
    return message.framed ? message.endSample + GatheringSpan
                          : message.startSample + LongestMessage + GatheringSpan;
}

void MessageArbiter::decideUntil(int64_t time) {
    for (;;) {
        auto next =
            std::min_element(m_open.begin(), m_open.end(), [](const Message& a, const Message& b) {
                return std::pair(decisionTime(a), a.startSample) <
                       std::pair(decisionTime(b), b.startSample);
            });
        if (next == m_open.end() || decisionTime(*next) > time)
            return;
        const Message message = std::move(*next);
        m_open.erase(next);
        decide(message);
    }
}

void MessageArbiter::decide(const Message& message) {
    struct Tally {
        int votes = 0;
        float confidence = 0;
        const Reading* clearest = nullptr;
    };
    // Our receivers' intact readings first; spandsp's only where none of ours is intact.
    std::map<QByteArray, Tally> intact[2];
    const Reading* clearestBroken = nullptr;
    for (const Reading& reading : message.readings) {
        if (!reading.id.intact) {
            if (!clearestBroken || reading.message.confidence > clearestBroken->message.confidence)
                clearestBroken = &reading;
            continue;
        }
        Tally& tally = intact[reading.message.secondOpinion][reading.message.bytes];
        ++tally.votes;
        tally.confidence += reading.message.confidence;
        if (!tally.clearest || reading.message.confidence > tally.clearest->message.confidence)
            tally.clearest = &reading;
    }
    const Tally* best = nullptr;
    for (const auto& opinion : intact) {
        for (const auto& [bytes, tally] : opinion)
            if (!best || tally.votes > best->votes ||
                (tally.votes == best->votes && tally.confidence > best->confidence))
                best = &tally;
        if (best)
            break;
    }
    const Reading* chosen = best ? best->clearest : (m_reportBroken ? clearestBroken : nullptr);
    if (!chosen)
        return;
    m_reportedUntil = std::max(m_reportedUntil, message.endSample);
    CallerId call = chosen->id;
    if (m_namer && call.standard != ClipStandard::Dtmf)
        call.standard = m_namer(chosen->message).value_or(call.standard);
    m_sink(call);
}

} // namespace lineaudio
