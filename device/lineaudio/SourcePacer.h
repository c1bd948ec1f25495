#pragma once

#include "device/lineaudio/AudioSource.h"

#include <chrono>
#include <cstdint>

namespace lineaudio {

// Holds a source's audio to real time, as its pace asks. A recording is read no sooner than its
// audio would have arrived; one decoded as fast as possible is never held. A live source keeps its
// own time, yet one may deliver faster than that: a PCM with no card behind it hands out silence at
// once, and the worker would decode flat out. So a live source is held back once it runs more than
// LiveLead ahead of real time (a card's clock that runs a little fast gets there only after hours),
// and one that falls behind (an overrun, a stall) banks no lead to burst with later.
class SourcePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds LiveLead{2};

    SourcePacer(AudioSource::Pace pace, Clock::time_point start);

    // When the audio after position frames (since the start) may be read.
    Clock::time_point dueAt(std::int64_t position, Clock::time_point now);

private:
    AudioSource::Pace m_pace;
    Clock::time_point m_start;
};

} // namespace lineaudio
