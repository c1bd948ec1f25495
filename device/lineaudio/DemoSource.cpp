#include "device/lineaudio/DemoSource.h"

#include "device/lineaudio/DemoRecording.h"
#include "device/lineaudio/SourceIdentity.h"

namespace lineaudio {

DemoSource::DemoSource(Clock clock)
    : m_clock(std::move(clock)) {}

// A pass is laid out on the first read, on the control's worker thread.
ControlStatus DemoSource::open() {
    close();
    return ControlStatus::success();
}

void DemoSource::close() {
    m_pass.reset();
}

AudioSource::Read DemoSource::read(int16_t* frames, int maxFrames) {
    Read result;
    if (m_pass)
        result.frames = int(m_pass->compose(frames, maxFrames));
    if (result.frames == 0 && maxFrames > 0) {
        m_pass = composeDemoRecording(m_clock());
        result.frames = int(m_pass->compose(frames, maxFrames));
    }
    return result;
}

int DemoSource::lines() const {
    return DemoRecordingLines;
}

QString DemoSource::model() const {
    return QStringLiteral("Demo kaydı");
}

QString DemoSource::serial() const {
    return stableIdentifier(QStringLiteral("DEMO"), model());
}

} // namespace lineaudio
