#pragma once

#include "device/lineaudio/CallerId.h"
#include "device/lineaudio/ReceivedMessage.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace lineaudio {

// Every receiver of a line hears every burst, so one burst arrives as several messages. The
// arbiter gathers what arrives within a short span after the first one and makes one caller
// identification of it: the intact reading most receivers agree on (the clearest one on a tie).
// Only where no reading is intact, and only when asked to, it reports the clearest broken one.
class MessageArbiter {
public:
    using CallSink = std::function<void(const CallerId&)>;

    explicit MessageArbiter(CallSink sink);

    void setReportBroken(bool report) { m_reportBroken = report; }

    void offer(const ReceivedMessage& message);
    // The line's stream has reached position: a gathering whose span has passed is decided.
    void advanceTo(int64_t position);
    // The stream has ended: decide what is gathered.
    void flush();

private:
    struct Reading {
        ReceivedMessage message;
        CallerId id;
    };
    void decide();

    CallSink m_sink;
    bool m_reportBroken = false;
    std::vector<Reading> m_readings;
    int64_t m_closesAt = 0;
};

} // namespace lineaudio
