#include "device/lineaudio/DtmfFramer.h"

#include "device/lineaudio/ClipStandard.h"

#include <algorithm>
#include <cmath>

namespace lineaudio {

namespace {

constexpr int64_t milliseconds(int ms) {
    return int64_t(ms) * SampleRate / 1000;
}

// Exchanges send tones and pauses of 40 to 100 ms each; a pace well outside is no caller ID.
constexpr int64_t MinPace = milliseconds(60);
constexpr int64_t MaxPace = milliseconds(300);
// Tones shorter than 20 ms are no key, tones of 40 ms are.
constexpr int64_t MinToneLength = milliseconds(24);
// Pieces of one tone begin well within one pace of each other.
constexpr double PieceSpan = 0.7;
// How far a key's onset, or a tone's length, may stray from the message's steady pace.
constexpr double PaceTolerance = 0.25;
constexpr qsizetype MaxDigits = 32;

bool isStartCode(char key) {
    return key == 'A' || key == 'B' || key == 'D';
}
bool isTerminator(char key) {
    return key == 'C' || key == '#';
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The time from one key's onset to the next: the median is that of the keys even where a few
// tones are split or run together.
std::optional<double> paceOf(const std::vector<DtmfTone>& tones) {
    std::vector<double> intervals;
    for (size_t i = 1; i < tones.size(); ++i)
        intervals.push_back(double(tones[i].start - tones[i - 1].start));
    if (intervals.size() < 2)
        return std::nullopt;
    return median(std::move(intervals));
}

// Joins the pieces of a tone that a break split; nullopt where two keys overlap in time.
std::optional<std::vector<DtmfTone>> joinPieces(const std::vector<DtmfTone>& tones, double pace) {
    std::vector<DtmfTone> joined;
    for (const DtmfTone& tone : tones) {
        if (!joined.empty() && double(tone.start - joined.back().start) < PieceSpan * pace) {
            if (tone.digit != joined.back().digit)
                return std::nullopt;
            joined.back().end = std::max(joined.back().end, tone.end);
            continue;
        }
        joined.push_back(tone);
    }
    return joined;
}

// Start code, then digits with D as the only further field code, then the terminator.
bool isFramed(const QByteArray& digits) {
    if (digits.size() < 3 || digits.size() > MaxDigits || !isStartCode(digits.front()) ||
        !isTerminator(digits.back()))
        return false;
    for (qsizetype i = 1; i < digits.size() - 1; ++i) {
        const char key = digits[i];
        if (!(key >= '0' && key <= '9') && !(key == 'D' && digits.front() == 'A'))
            return false;
    }
    return true;
}

// The keys' tones as the presses they hold, with each press's onset on the pace.
struct Presses {
    QByteArray digits;
    std::vector<double> onsets;
};

// Nullopt where a tone is too short for a key, or its length is no whole number of presses.
std::optional<Presses> pressesOf(const std::vector<DtmfTone>& keys, double pace) {
    std::vector<double> lengths;
    for (const DtmfTone& key : keys)
        lengths.push_back(double(key.duration()));
    const double toneLength = median(std::move(lengths));
    Presses presses;
    for (const DtmfTone& key : keys) {
        if (key.duration() < MinToneLength)
            return std::nullopt;
        const double beyondOneKey = double(key.duration()) - toneLength;
        const int count = 1 + int(std::max(0L, std::lround(beyondOneKey / pace)));
        if (std::abs(beyondOneKey - (count - 1) * pace) > PaceTolerance * pace)
            return std::nullopt;
        for (int press = 0; press < count; ++press) {
            presses.digits.append(key.digit);
            presses.onsets.push_back(double(key.start) + press * pace);
        }
    }
    return presses;
}

bool keepsPace(const std::vector<double>& onsets, double pace) {
    for (size_t i = 1; i < onsets.size(); ++i) {
        if (std::abs(onsets[i] - onsets[i - 1] - pace) > PaceTolerance * pace)
            return false;
    }
    return true;
}

} // namespace

std::optional<DtmfMessage> frameDtmfMessage(std::vector<DtmfTone> tones) {
    tones.erase(tones.begin(), std::find_if(tones.begin(), tones.end(), [](const DtmfTone& t) {
                    return isStartCode(t.digit);
                }));
    const std::optional<double> roughPace = paceOf(tones);
    if (!roughPace)
        return std::nullopt;
    std::optional<std::vector<DtmfTone>> keys = joinPieces(tones, *roughPace);
    if (!keys)
        return std::nullopt;
    // What follows the terminator is no part of the message.
    const auto terminator = std::find_if(keys->begin(), keys->end(),
                                         [](const DtmfTone& t) { return isTerminator(t.digit); });
    if (terminator == keys->end())
        return std::nullopt;
    keys->erase(terminator + 1, keys->end());
    const std::optional<double> pace = paceOf(*keys);
    if (!pace || *pace < double(MinPace) || *pace > double(MaxPace))
        return std::nullopt;

    const std::optional<Presses> presses = pressesOf(*keys, *pace);
    if (!presses || !keepsPace(presses->onsets, *pace) || !isFramed(presses->digits))
        return std::nullopt;
    return DtmfMessage{presses->digits, keys->front().start, keys->back().end};
}

} // namespace lineaudio
