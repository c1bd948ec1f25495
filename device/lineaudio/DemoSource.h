#pragma once

#include "device/lineaudio/AudioSource.h"
#include "device/lineaudio/RecordingComposer.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace lineaudio {

// The demo device's lines: the demonstration recording, laid out anew for every pass with the
// time the pass starts, so that its calls carry today's date and time as a real line's do.
// Played at its real pace, in a loop; each read composes the frames it returns, so that neither
// the start nor memory waits for a whole pass.
class DemoSource : public AudioSource {
public:
    using Clock = std::function<QDateTime()>;
    explicit DemoSource(Clock clock = &QDateTime::currentDateTime);

    ControlStatus open() override;
    void close() override;
    Read read(int16_t* frames, int maxFrames) override;

    int lines() const override;
    QString model() const override;
    QString serial() const override;
    Pace pace() const override { return Pace::RealTime; }
    int retryMilliseconds() const override { return 0; }

private:
    Clock m_clock;
    std::optional<RecordingComposer> m_pass;
};

} // namespace lineaudio
