#include "device/ControlRegistry.h"

#include "device/DemoControl.h"
#include "device/NoDeviceControl.h"
#include "device/ScriptedControl.h"
#include "device/lineaudio/LineAudioSchemes.h"
#include "platform/Exceptions.h"

#include <QMap>

namespace controls {

namespace {

// simulated or simulated:SEED.
std::unique_ptr<CallerIdControl> createSimulated(const QString& argument) {
    if (argument.isEmpty())
        return std::make_unique<DemoControl>();
    bool ok = false;
    const quint32 seed = argument.toUInt(&ok);
    if (!ok)
        throw EControlError(
            QStringLiteral("The simulated device's seed must be a number: simulated:%1")
                .arg(argument));
    return std::make_unique<DemoControl>(seed);
}

// script:FILE.
std::unique_ptr<CallerIdControl> createScripted(const QString& argument) {
    if (argument.isEmpty())
        throw EControlError(QStringLiteral("A scripted device needs its file: script:FILE"));
    return ScriptedControl::fromFile(argument);
}

QMap<QString, Factory>& schemes() {
    static QMap<QString, Factory> table = {
        {QString(), [](const QString&) { return std::make_unique<NoDeviceControl>(); }},
        {QStringLiteral("demo"), &lineaudio::makeDemoRecordingControl},
        {QStringLiteral("simulated"), createSimulated},
        {QStringLiteral("script"), createScripted},
        {QStringLiteral("wav"), &lineaudio::makeWavControl},
        {QStringLiteral("alsa"), &lineaudio::makeAlsaControl},
    };
    return table;
}

} // namespace

void registerScheme(const QString& scheme, Factory factory) {
    schemes()[scheme] = std::move(factory);
}

std::unique_ptr<CallerIdControl> create(const QString& classId) {
    const QString choice = qEnvironmentVariable("CALLERID_DEVICE");
    const qsizetype colon = choice.indexOf(u':');
    const QString scheme = colon < 0 ? choice : choice.left(colon);
    const QString argument = colon < 0 ? QString() : choice.mid(colon + 1);
    const auto factory = schemes().constFind(scheme);
    if (classId != OrvexClassId || factory == schemes().constEnd())
        throw EControlError(
            QStringLiteral("Class not registered: %1 (CALLERID_DEVICE=%2)").arg(classId, choice));
    return (*factory)(argument);
}

} // namespace controls
