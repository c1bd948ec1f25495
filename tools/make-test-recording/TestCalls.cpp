#include "TestCalls.h"

#include "linesim/DtmfTransmitter.h"
#include "linesim/FskTransmitter.h"
#include "linesim/LineEvents.h"
#include "linesim/Message.h"

#include <algorithm>
#include <cstdio>

using namespace linesim;

namespace testcalls {

namespace {

std::string randomNumber(std::mt19937& random) {
    return "0532" + std::to_string(1000000 + random() % 9000000);
}

std::string randomDateTime(std::mt19937& random) {
    char text[9];
    std::snprintf(text, sizeof text, "%02u%02u%02u%02u", 1 + unsigned(random() % 12),
                  1 + unsigned(random() % 28), unsigned(random() % 24), unsigned(random() % 60));
    return text;
}

Bytes callMessage(const std::string& dateTime, const std::string& number) {
    CallSetup call;
    call.dateTime = dateTime;
    call.callingNumber = number;
    call.name = "MEHMET YILMAZ";
    return callSetupMessage(call);
}

FskModem modemOf(Standard standard) {
    return standard == Standard::Bell ? FskModem::Bell202 : FskModem::V23;
}

void append(Signal& to, const Signal& signal) {
    to.insert(to.end(), signal.begin(), signal.end());
}

void appendSilence(Signal& to, double seconds, int sampleRate) {
    to.resize(to.size() + samplesIn(seconds, sampleRate));
}

// The caller-ID signal appended; its RMS is the burst's reference.
void appendCallerId(Burst& burst, const Signal& signal) {
    append(burst.signal, signal);
    burst.referenceRms = activeRms(signal);
}

// One bit of one digit of the number flipped, so that it still reads as a digit; the checksum
// stays that of the message as it was.
Bytes withFlippedNumberBit(Bytes message, const std::string& number, std::mt19937& random) {
    const auto at = std::search(message.begin(), message.end(), number.begin(), number.end());
    for (;;) {
        const size_t digit = random() % number.size();
        const auto flipped = uint8_t(at[std::ptrdiff_t(digit)] ^ (1u << (random() % 3)));
        if (flipped >= '0' && flipped <= '9') {
            at[std::ptrdiff_t(digit)] = flipped;
            return message;
        }
    }
}

// An on-hook line is quiet for the second before the alert, but for the line reversal that
// announces it 200 ms ahead.
Signal quietLineWithReversal(int rate) {
    Signal quiet(samplesIn(1, rate));
    const Signal click = lineReversalClick(rate);
    std::copy(click.begin(), click.end(), quiet.begin() + std::ptrdiff_t(samplesIn(0.8, rate)));
    return quiet;
}

// On-hook (after a dual-tone alert) or call waiting (speech, then the alert, the far end muted):
// marks and the message, no channel seizure.
Burst afterAlert(const Options& options, Standard standard, bool callWaiting, const Bytes& message,
                 std::mt19937& speech) {
    const int rate = options.sampleRate;
    Burst burst;
    if (callWaiting)
        append(burst.signal, speechLike(1, rate, speech));
    else if (options.caseName == "alert-onhook-noise")
        append(burst.signal, speechLike(1, rate, speech, -30));
    else
        append(burst.signal, quietLineWithReversal(rate));
    const double alertMs = standard == Standard::Bell ? CasMs
                           : callWaiting              ? CallWaitingAlertMs
                                                      : OnHookAlertMs;
    append(burst.signal, dualToneAlert(alertMs, rate));
    appendSilence(burst.signal, callWaiting ? 0.16 : 0.07, rate);
    const SegmentOptions fsk{.bitRateOffset = options.bitRateError,
                             .toneOffsetHz = options.toneOffsetHz};
    appendCallerId(
        burst, fskBurst(modemOf(standard), seizurelessBurst(message, options.markBits, fsk), rate));
    return burst;
}

// A real Bell 202 landline: the carrier drops between the seizure and the marks, and the rest
// runs 1 % slower than the seizure did.
Burst bellLandline(const Options& options, const Bytes& message) {
    const SegmentOptions seizureTiming{.bitRateOffset = options.bitRateError,
                                       .toneOffsetHz = options.toneOffsetHz};
    SegmentOptions slower = seizureTiming;
    slower.bitRateOffset = (1 + options.bitRateError) * 0.99 - 1;
    slower.phaseJumpRadians = 1.9;
    Burst burst;
    appendCallerId(
        burst,
        fskBurst(FskModem::Bell202,
                 {seizure(SeizureBits, seizureTiming), carrierOff(40), marks(MarkBits, slower),
                  characters(withChecksum(message), slower), marks(ClosingMarkBits, slower)},
                 options.sampleRate));
    return burst;
}

Burst dtmfBurstOf(const Options& options, const std::string& number) {
    DtmfOptions dtmf;
    if (options.caseName == "dtmf-weak")
        dtmf.lowLevelDbm0 = -45;
    else if (options.caseName == "dtmf-deviation-high")
        dtmf.lowDeviation = dtmf.highDeviation = 0.015;
    else if (options.caseName == "dtmf-deviation-low")
        dtmf.lowDeviation = dtmf.highDeviation = -0.015;
    else if (options.caseName == "dtmf-twist-high")
        dtmf.twistDb = 4;
    else if (options.caseName == "dtmf-twist-low")
        dtmf.twistDb = -6;
    const char start = options.caseName == "dtmf-d-first" ? 'D' : 'A';
    Burst burst;
    appendCallerId(burst, dtmfBurst(dtmfDigits(start + number + 'C'), dtmf, options.sampleRate));
    return burst;
}

Standard standardOf(const Options& options) {
    const std::string& name = options.caseName;
    if (name.starts_with("dtmf-"))
        return Standard::Dtmf;
    if (name == "bell-landline" || name == "callwaiting-bell")
        return Standard::Bell;
    if (name == "callwaiting-etsi" || name.starts_with("alert-"))
        return Standard::Etsi;
    if (name == "plain" || options.standard != Standard::Dtmf)
        return options.standard;
    return Standard::Etsi;
}

} // namespace

const std::vector<std::string>& caseNames() {
    static const std::vector<std::string> names{"plain",
                                                "dtmf-d-first",
                                                "dtmf-weak",
                                                "dtmf-deviation-high",
                                                "dtmf-deviation-low",
                                                "dtmf-twist-high",
                                                "dtmf-twist-low",
                                                "bell-landline",
                                                "alert-onhook",
                                                "alert-onhook-noise",
                                                "callwaiting-etsi",
                                                "callwaiting-bell",
                                                "invalid-date",
                                                "two-messages",
                                                "bit-flip",
                                                "after-ring"};
    return names;
}

bool isCase(const std::string& name) {
    return std::ranges::find(caseNames(), name) != caseNames().end();
}

int defaultSampleRate(const std::string& caseName) {
    return caseName == "bell-landline" ? 44100 : 8000;
}

const char* standardName(Standard standard) {
    switch (standard) {
    case Standard::Etsi:
        return "ETSI-FSK";
    case Standard::Bell:
        return "Bell202";
    case Standard::Dtmf:
        return "DTMF";
    }
    return "";
}

Burst makeBurst(const Options& options, std::mt19937& content, std::mt19937& speech) {
    const Standard standard = standardOf(options);
    const std::string& name = options.caseName;
    const std::string number = randomNumber(content);
    std::string dateTime = randomDateTime(content);
    if (standard == Standard::Dtmf) {
        Burst burst = dtmfBurstOf(options, number);
        burst.calls.push_back({number, standard});
        return burst;
    }
    if (name == "invalid-date")
        dateTime = content() % 2 ? "00000000" : "13" + dateTime.substr(2);
    const Bytes message = callMessage(dateTime, number);
    const SegmentOptions fsk{.bitRateOffset = options.bitRateError,
                             .toneOffsetHz = options.toneOffsetHz};
    Burst burst;
    if (name == "bell-landline") {
        burst = bellLandline(options, message);
    } else if (name.starts_with("alert-") || name.starts_with("callwaiting-")) {
        burst = afterAlert(options, standard, name.starts_with("callwaiting-"), message, speech);
    } else if (name == "after-ring") {
        // The first ring as the coupler passes it, then the caller ID in the pause after it.
        append(burst.signal, ringBurst(1.5, options.sampleRate));
        appendSilence(burst.signal, 0.6, options.sampleRate);
        appendCallerId(
            burst, fskBurst(modemOf(standard), standardBurst(message, fsk), options.sampleRate));
    } else if (name == "two-messages") {
        const std::string second = randomNumber(content);
        appendCallerId(burst,
                       fskBurst(modemOf(standard),
                                {seizure(SeizureBits, fsk), marks(MarkBits, fsk),
                                 characters(withChecksum(message), fsk), marks(20, fsk),
                                 characters(withChecksum(callMessage(dateTime, second)), fsk),
                                 marks(ClosingMarkBits, fsk)},
                                options.sampleRate));
        burst.calls.push_back({number, standard});
        burst.calls.push_back({second, standard});
        return burst;
    } else if (name == "bit-flip") {
        const Bytes sent = withFlippedNumberBit(withChecksum(message), number, content);
        appendCallerId(burst, fskBurst(modemOf(standard),
                                       {seizure(SeizureBits, fsk), marks(MarkBits, fsk),
                                        characters(sent, fsk), marks(ClosingMarkBits, fsk)},
                                       options.sampleRate));
        return burst;
    } else {
        appendCallerId(
            burst, fskBurst(modemOf(standard), standardBurst(message, fsk), options.sampleRate));
    }
    burst.calls.push_back({number, standard});
    return burst;
}

} // namespace testcalls
