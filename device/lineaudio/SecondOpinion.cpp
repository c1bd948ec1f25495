#include "device/lineaudio/SecondOpinion.h"

#include "device/lineaudio/MessageArbiter.h"
#include "device/lineaudio/SampleRounding.h"
#include "device/lineaudio/SpandspFskReceiver.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace lineaudio {

namespace {

// Our receivers offer their readings of one message within this long of each other (each at the
// message's last character or soon after its carrier ends), well within the arbiter's wait.
constexpr int64_t ReadingsWait = SampleRate / 5;
// A broken reading that ends early (a receiver of the other standard taking a length byte too
// small from a burst it cannot read) comes before our intact reading of the same message; that
// one comes within this long of the message's start for a message of up to 60 characters, and a
// reading of spandsp's of any message that ends after the start is still in time for the arbiter.
constexpr int64_t StartWait = SampleRate / 2;
static_assert(StartWait < MessageArbiter::ReadingLatency);
// spandsp's receivers lock on the marks before a message: 80 marks last 67 ms.
constexpr int64_t LeadSamples = SampleRate / 2;
// A reading is offered once it has ended, and began at most as long before as the longest
// message lasts (258 characters at 1200 bit/s), twice over for the marks between characters. An
// intact reading is kept until no broken reading offered later can reach back to it: a broken
// reading often runs on past the message into the noise after it, and is judged only then.
constexpr int64_t LongestReading = 2 * 258 * 10 * SampleRate / 1200;
constexpr int64_t IntactKept = LongestReading + ReadingsWait;
constexpr int ReplayBlock = 256;
// A broken reading that begins this soon after a message one of ours read intact, where the
// line's power from its start bit on lies far below the message's, is the receiver reading on past
// the end of the carrier into the noise: a message, even right behind another, has its carrier.
constexpr int64_t ReadOnBits = 16;
// The power is measured over a character's start bit and the seven bits after it, and lies
// below a quarter of the message's: 6 dB, more than a line tilts one tone against the other.
constexpr int64_t CarrierBits = 8;
constexpr double CarrierEndedPower = 1.0 / 4;

// Both standards send 1200 bit/s.
constexpr int64_t samplesOfBits(int64_t bits) {
    return bits * SampleRate / 1200;
}

bool overlaps(int64_t aStart, int64_t aEnd, int64_t bStart, int64_t bEnd) {
    return aStart <= bEnd && bStart <= aEnd;
}

// The line's mean power from `from` up to `to`, all of it held.
double meanPower(const LineHistory& line, int64_t from, int64_t to) {
    std::array<float, ReplayBlock> heard;
    double sum = 0;
    for (int64_t at = from; at < to; at += ReplayBlock) {
        const int count = int(std::min<int64_t>(ReplayBlock, to - at));
        line.read(at, count, heard.data());
        for (int i = 0; i < count; ++i)
            sum += double(heard[size_t(i)]) * heard[size_t(i)];
    }
    return sum / double(to - from);
}

} // namespace

SecondOpinion::SecondOpinion(const LineHistory& line, MessageSink sink)
    : m_line(line)
    , m_sink(std::move(sink)) {}

void SecondOpinion::note(const ReceivedMessage& ours) {
    if (ours.intact) {
        m_intact.push_back({ours.startSample, ours.endSample});
        return;
    }
    const bool readOn = readsOn(ours);
    if (!m_waiting.empty() &&
        overlaps(m_waiting.back().start, m_waiting.back().end, ours.startSample, ours.endSample)) {
        Stretch& last = m_waiting.back();
        last.start = std::min(last.start, ours.startSample);
        last.end = std::max(last.end, ours.endSample);
        last.readOn = last.readOn && readOn;
        return;
    }
    m_waiting.push_back({ours.startSample, ours.endSample, readOn});
}

bool SecondOpinion::readsOn(const ReceivedMessage& broken) const {
    const int64_t carrierFrom = broken.startSample - samplesOfBits(1);
    const int64_t carrierTo = carrierFrom + samplesOfBits(CarrierBits);
    return std::any_of(m_intact.begin(), m_intact.end(), [&](const Stretch& s) {
        return s.end <= broken.startSample &&
               broken.startSample - s.end < samplesOfBits(ReadOnBits) && s.start < s.end &&
               m_line.holds(s.start, s.end) && m_line.holds(carrierFrom, carrierTo) &&
               meanPower(m_line, carrierFrom, carrierTo) <
                   CarrierEndedPower * meanPower(m_line, s.start, s.end);
    });
}

void SecondOpinion::advanceTo(int64_t position) {
    m_heardUntil = position;
    for (auto stretch = m_waiting.begin(); stretch != m_waiting.end();) {
        if (std::max(stretch->end + ReadingsWait, stretch->start + StartWait) > position) {
            ++stretch;
            continue;
        }
        const Stretch due = *stretch;
        stretch = m_waiting.erase(stretch);
        judge(due, position);
    }
    const int64_t earliestWaiting =
        std::accumulate(m_waiting.begin(), m_waiting.end(), position,
                        [](int64_t least, const Stretch& s) { return std::min(least, s.start); });
    std::erase_if(m_intact, [&](const Stretch& s) {
        return s.end + IntactKept < position && s.end < earliestWaiting;
    });
}

void SecondOpinion::flush() {
    for (const Stretch& stretch : m_waiting)
        judge(stretch, m_heardUntil);
    m_waiting.clear();
    m_intact.clear();
}

void SecondOpinion::judge(const Stretch& stretch, int64_t heardUntil) {
    const bool readByUs = std::any_of(m_intact.begin(), m_intact.end(), [&](const Stretch& s) {
        return overlaps(s.start, s.end, stretch.start, stretch.end);
    });
    if (readByUs || stretch.readOn)
        return;
    // The marks before a message that none of ours read intact follow the last message they did
    // read intact before it: spandsp hears the line from there on, not that message once more.
    int64_t from = std::max(stretch.start - LeadSamples, m_line.oldest());
    for (const Stretch& s : m_intact)
        if (s.end <= stretch.start)
            from = std::max(from, s.end);
    replay(from, heardUntil);
}

void SecondOpinion::replay(int64_t from, int64_t to) {
    if (!m_line.holds(from, to))
        return;
    SpandspFskReceiver etsi(ClipStandard::EtsiFsk, m_sink);
    SpandspFskReceiver bell(ClipStandard::BellFsk, m_sink);
    std::vector<float> heard(ReplayBlock);
    std::vector<int16_t> block(ReplayBlock);
    for (int64_t at = from; at < to; at += ReplayBlock) {
        const int count = int(std::min<int64_t>(ReplayBlock, to - at));
        m_line.read(at, count, heard.data());
        for (int i = 0; i < count; ++i)
            block[size_t(i)] = roundToSample(heard[size_t(i)]);
        etsi.process(block.data(), count, at);
        bell.process(block.data(), count, at);
    }
}

} // namespace lineaudio
