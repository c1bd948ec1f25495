#include "device/lineaudio/SourcePacer.h"

#include "device/lineaudio/ClipStandard.h"

namespace lineaudio {

SourcePacer::SourcePacer(AudioSource::Pace pace, Clock::time_point start)
    : m_pace(pace)
    , m_start(start) {}

SourcePacer::Clock::time_point SourcePacer::dueAt(std::int64_t position, Clock::time_point now) {
    const auto audio = std::chrono::duration_cast<Clock::duration>(
        std::chrono::microseconds(position * 1000000 / SampleRate));
    switch (m_pace) {
    case AudioSource::Pace::AsFastAsPossible:
        return now;
    case AudioSource::Pace::RealTime:
        return m_start + audio;
    case AudioSource::Pace::OwnClock:
        break;
    }
    if (m_start + audio < now)
        m_start = now - audio;
    return m_start + audio - LiveLead;
}

} // namespace lineaudio
