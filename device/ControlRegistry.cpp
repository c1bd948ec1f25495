#include "device/ControlRegistry.h"

#include "device/NoDeviceControl.h"
#include "device/lineaudio/LineAudioSchemes.h"
#include "platform/Exceptions.h"

#include <QMap>

namespace controls {

namespace {

QMap<QString, Factory>& schemes() {
    static QMap<QString, Factory> table = {
        {QString(), [](const QString&) { return std::make_unique<NoDeviceControl>(); }},
        {QStringLiteral("wav"), &lineaudio::makeWavControl},
    };
    return table;
}

} // namespace

void registerScheme(const QString& scheme, Factory factory) { schemes()[scheme] = std::move(factory); }

std::unique_ptr<CallerIdControl> create(const QString& classId) {
    const QString choice = qEnvironmentVariable("CALLERID_DEVICE");
    const qsizetype colon = choice.indexOf(u':');
    const QString scheme = colon < 0 ? choice : choice.left(colon);
    const QString argument = colon < 0 ? QString() : choice.mid(colon + 1);
    const auto factory = schemes().constFind(scheme);
    if (classId != OrvexClassId || factory == schemes().constEnd())
        throw EControlError(QStringLiteral("Class not registered: %1 (CALLERID_DEVICE=%2)")
                                .arg(classId, choice));
    return (*factory)(argument);
}

} // namespace controls
