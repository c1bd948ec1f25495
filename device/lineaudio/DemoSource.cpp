#include "device/lineaudio/DemoSource.h"

#include "device/lineaudio/DemoRecording.h"
#include "device/lineaudio/SourceIdentity.h"

#include <algorithm>

namespace lineaudio {

DemoSource::DemoSource(Clock clock)
    : m_clock(std::move(clock)) {}

// Composing takes a moment; it happens on the first read, on the control's worker thread.
ControlStatus DemoSource::open() {
    close();
    return ControlStatus::success();
}

void DemoSource::close() {
    m_pass.clear();
    m_next = 0;
}

AudioSource::Read DemoSource::read(int16_t* frames, int maxFrames) {
    if (m_next == m_pass.size()) {
        m_pass = composeDemoRecording(m_clock()).interleaved();
        m_next = 0;
    }
    Read result;
    result.frames = int(std::min(size_t(maxFrames), (m_pass.size() - m_next) / DemoRecordingLines));
    const auto from = m_pass.begin() + ptrdiff_t(m_next);
    std::copy(from, from + ptrdiff_t(result.frames) * DemoRecordingLines, frames);
    m_next += size_t(result.frames) * DemoRecordingLines;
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
