#pragma once

#include "device/lineaudio/AudioSource.h"

#include <QDateTime>

#include <functional>
#include <vector>

namespace lineaudio {

// The demo device's lines: the demonstration recording, composed anew for every pass with the
// time the pass starts, so that its calls carry today's date and time as a real line's do.
// Played at its real pace, in a loop.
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
    bool needsPacing() const override { return true; }
    int retryMilliseconds() const override { return 0; }

private:
    Clock m_clock;
    std::vector<int16_t> m_pass;
    size_t m_next = 0;
};

} // namespace lineaudio
