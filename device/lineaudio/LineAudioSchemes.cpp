#include "device/lineaudio/LineAudioSchemes.h"

#include "device/lineaudio/AlsaSource.h"
#include "device/lineaudio/DemoSource.h"
#include "device/lineaudio/LineAudioControl.h"
#include "device/lineaudio/MultiLineDecoder.h"
#include "device/lineaudio/WavSource.h"
#include "platform/Exceptions.h"

namespace lineaudio {

std::unique_ptr<CallerIdControl> makeWavControl(const DeviceArgument& path) {
    if (path.bytes.isEmpty())
        throw EControlError(QStringLiteral("Kayıt cihazı bir dosya ister: wav:DOSYA"));
    return std::make_unique<LineAudioControl>(
        std::make_unique<WavSource>(path.bytes, WavSource::Pace::RealTime));
}

std::unique_ptr<CallerIdControl> makeAlsaControl(const DeviceArgument& setting) {
    const QString& argument = setting.text;
    if (argument.isEmpty())
        throw EControlError(QStringLiteral("Ses kartı cihazı bir PCM adı ister: alsa:PCM"));
    const qsizetype hash = argument.lastIndexOf(u'#');
    if (hash < 0)
        return std::make_unique<LineAudioControl>(std::make_unique<AlsaSource>(argument));
    bool isNumber = false;
    const int lines = argument.mid(hash + 1).toInt(&isNumber);
    if (!isNumber || lines < 1 || lines > MultiLineDecoder::MaxLines)
        throw EControlError(QStringLiteral("Hat sayısı 1 ile %1 arası bir sayı olmalı: alsa:%2")
                                .arg(QString::number(MultiLineDecoder::MaxLines), argument));
    return std::make_unique<LineAudioControl>(
        std::make_unique<AlsaSource>(argument.left(hash), lines));
}

std::unique_ptr<CallerIdControl> makeDemoRecordingControl(const DeviceArgument& setting) {
    if (!setting.text.isEmpty())
        throw EControlError(QStringLiteral("Demo cihazı başka bir şey almaz: demo:%1 yerine demo")
                                .arg(setting.text));
    return std::make_unique<LineAudioControl>(std::make_unique<DemoSource>());
}

} // namespace lineaudio
