#include "device/lineaudio/LineAudioSchemes.h"

#include "device/lineaudio/AlsaSource.h"
#include "device/lineaudio/DemoSource.h"
#include "device/lineaudio/LineAudioControl.h"
#include "device/lineaudio/WavSource.h"

namespace lineaudio {

std::unique_ptr<CallerIdControl> makeWavControl(const QString& path) {
    return std::make_unique<LineAudioControl>(
        std::make_unique<WavSource>(path, WavSource::Pace::RealTime));
}

std::unique_ptr<CallerIdControl> makeAlsaControl(const QString& pcm) {
    return std::make_unique<LineAudioControl>(std::make_unique<AlsaSource>(pcm));
}

std::unique_ptr<CallerIdControl> makeDemoRecordingControl(const QString&) {
    return std::make_unique<LineAudioControl>(std::make_unique<DemoSource>());
}

} // namespace lineaudio
