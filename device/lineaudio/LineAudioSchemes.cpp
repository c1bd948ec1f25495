#include "device/lineaudio/LineAudioSchemes.h"

#include "device/lineaudio/AlsaSource.h"
#include "device/lineaudio/LineAudioControl.h"
#include "device/lineaudio/WavSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace lineaudio {

std::unique_ptr<CallerIdControl> makeWavControl(const QString& path) {
    return std::make_unique<LineAudioControl>(
        std::make_unique<WavSource>(path, WavSource::Pace::RealTime));
}

std::unique_ptr<CallerIdControl> makeAlsaControl(const QString& pcm) {
    return std::make_unique<LineAudioControl>(std::make_unique<AlsaSource>(pcm));
}

std::unique_ptr<CallerIdControl> makeDemoRecordingControl(const QString&) {
    return std::make_unique<LineAudioControl>(std::make_unique<WavSource>(
        demoRecordingPath(), WavSource::Pace::RealTime, WavSource::AtEnd::Loop));
}

// Beside the program in a build tree; under share/callerid-test once installed.
QString demoRecordingPath() {
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString beside = programDir.filePath(QStringLiteral("callerid-demo.wav"));
    const QString installed =
        programDir.filePath(QStringLiteral("../share/callerid-test/callerid-demo.wav"));
    return QFileInfo::exists(beside) || !QFileInfo::exists(installed) ? beside
                                                                      : QDir::cleanPath(installed);
}

} // namespace lineaudio
