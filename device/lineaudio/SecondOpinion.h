#pragma once

#include "device/lineaudio/LineHistory.h"
#include "device/lineaudio/ReceivedMessage.h"

#include <cstdint>
#include <vector>

namespace lineaudio {

// spandsp's V.23 and Bell 202 receivers as a second opinion, asked only where it can count:
// where one of our FSK receivers read a message that is not intact and none of ours read one
// intact there. They then hear that stretch of the line again from its history, from a little
// before the message (for the marks they lock on; from the end of a message that ours read
// intact, where one ends in between) to what has been heard since, on receivers started afresh,
// and their readings go to the same sink as ours. A broken reading that only reads on into the
// noise after a message that ours read intact asks for nothing.
class SecondOpinion {
public:
    SecondOpinion(const LineHistory& line, MessageSink sink);

    // A reading of one of our FSK receivers.
    void note(const ReceivedMessage& ours);
    // The line has been heard up to position: stretches whose readings are all in are replayed
    // or let go.
    void advanceTo(int64_t position);
    // The stream has ended: every stretch still waiting is judged now.
    void flush();

private:
    struct Stretch {
        int64_t start = 0;
        int64_t end = 0;
        // Every broken reading in it reads on past a message that ours read intact.
        bool readOn = false;
    };
    // Whether a broken reading is its receiver reading on into the noise after the carrier of
    // a message that ours read intact.
    bool readsOn(const ReceivedMessage& broken) const;
    void judge(const Stretch& stretch, int64_t heardUntil);
    void replay(int64_t from, int64_t to);

    const LineHistory& m_line;
    MessageSink m_sink;
    std::vector<Stretch> m_waiting; // broken readings, merged where they overlap
    std::vector<Stretch> m_intact;  // recent intact readings of ours
    int64_t m_heardUntil = 0;
};

} // namespace lineaudio
