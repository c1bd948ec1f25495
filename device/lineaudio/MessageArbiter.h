#pragma once

#include "device/lineaudio/CallerId.h"
#include "device/lineaudio/ReceivedMessage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lineaudio {

// Every receiver of a line hears every burst, so one message arrives as several readings, and a
// burst may hold more than one message. Readings of the same message overlap on the line;
// different messages do not. The arbiter gathers the readings of each message and makes one
// caller identification of it: the intact reading that most of our receivers agree on (the
// clearest one on a tie); where none of ours is intact, an intact second opinion; only where no
// reading is intact, and only when asked to, the clearest broken one.
//
// Receivers offer a reading some time after it ended on the line, each after its own delay. The
// arbiter takes readings in the order in which they ended and decides a message once the line has
// moved on far enough: what it reports depends on the readings alone, not on when they came. The
// chosen reading of an FSK message is named after the standard the line tells, where it can.
class MessageArbiter {
public:
    using CallSink = std::function<void(const CallerId&)>;
    // The standard an FSK reading was sent in, told by the line; empty where it cannot tell.
    // Asked within a second of the reading's end.
    using StandardNamer = std::function<std::optional<ClipStandard>(const ReceivedMessage&)>;

    // A receiver offers a reading within this many samples after the reading's end: the DTMF
    // receiver waits 0.4 s of quiet before it judges a burst.
    static constexpr int64_t ReadingLatency = SampleRate * 3 / 5;

    explicit MessageArbiter(CallSink sink, StandardNamer namer = {});

    void setReportBroken(bool report) { m_reportBroken = report; }

    void offer(const ReceivedMessage& message);
    // The line's stream has reached position: messages that can gain no more readings are
    // decided.
    void advanceTo(int64_t position);
    // The stream has ended: decide everything.
    void flush();

private:
    struct Reading {
        ReceivedMessage message;
        CallerId id;
    };
    // The readings of one message, and where on the line it lies: where the readings lie that
    // passed their receiver's checks, or its first reading while it has none.
    struct Message {
        std::vector<Reading> readings;
        int64_t startSample = 0;
        int64_t endSample = 0;
        bool framed = false; // one of them passed its receiver's checks
    };

    void admitUntil(int64_t time);
    void admit(const Reading& reading);
    void decideUntil(int64_t time);
    static int64_t decisionTime(const Message& message);
    void decide(const Message& message);

    CallSink m_sink;
    StandardNamer m_namer;
    bool m_reportBroken = false;
    std::vector<Reading> m_offered; // not taken yet
    std::vector<Message> m_open;
    int64_t m_reportedUntil = INT64_MIN; // where the last reported message ended
};

} // namespace lineaudio
