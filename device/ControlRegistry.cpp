#include "device/ControlRegistry.h"

#include "device/DemoControl.h"
#include "device/DeviceSettings.h"
#include "device/NoDeviceControl.h"
#include "device/ScriptedControl.h"
#include "device/lineaudio/LineAudioSchemes.h"
#include "device/modem/ModemSchemes.h"
#include "device/mqtt/MqttControl.h"
#include "platform/Exceptions.h"

#include <QMap>

#include <limits>

namespace controls {

namespace {

const QString DeviceVariable = QStringLiteral("CALLERID_DEVICE");
const QString UnknownDevice = QStringLiteral("Bilinmeyen cihaz: \"%1\" (%2). Geçerli değerler: "
                                             "demo, simulated, simulated:TOHUM, script:DOSYA, "
                                             "wav:DOSYA, alsa:PCM, alsa:PCM#HAT, "
                                             "modem:PORT[@HIZ][,PORT…] (1 ile 4 hat), "
                                             "mqtt://SUNUCU[:PORT]/KONU/SERİ");
const QString FromVariable = QStringLiteral("%1 ortam değişkeni");
const QString FromSettingsFile = QStringLiteral("ayar dosyası %1, \"device\" anahtarı");
const QString FromCommandLine = QStringLiteral("komut satırı");
const QString BadSeed = QStringLiteral("Benzetim cihazının tohumu 0 ile %1 arası bir tam sayı "
                                       "olmalı: simulated:%2");

// simulated or simulated:SEED.
std::unique_ptr<CallerIdControl> createSimulated(const DeviceArgument& argument) {
    if (argument.text.isEmpty())
        return std::make_unique<DemoControl>();
    bool ok = false;
    const quint32 seed = argument.text.toUInt(&ok);
    if (!ok)
        throw EControlError(
            BadSeed.arg(QString::number(std::numeric_limits<quint32>::max()), argument.text));
    return std::make_unique<DemoControl>(seed);
}

// script:FILE.
std::unique_ptr<CallerIdControl> createScripted(const DeviceArgument& argument) {
    if (argument.bytes.isEmpty())
        throw EControlError(QStringLiteral("Betikli cihaz bir dosya ister: script:DOSYA"));
    return ScriptedControl::fromFile(argument.bytes);
}

QMap<QString, Factory>& schemes() {
    static QMap<QString, Factory> table = {
        {QString(), [](const DeviceArgument&) { return std::make_unique<NoDeviceControl>(); }},
        {QStringLiteral("demo"), &lineaudio::makeDemoRecordingControl},
        {QStringLiteral("simulated"), createSimulated},
        {QStringLiteral("script"), createScripted},
        {QStringLiteral("wav"), &lineaudio::makeWavControl},
        {QStringLiteral("alsa"), &lineaudio::makeAlsaControl},
        {QStringLiteral("modem"), &modem::makeModemControl},
        {QStringLiteral("mqtt"), &mqtt::makeMqttControl},
    };
    return table;
}

QString originText(const DeviceChoice& choice) {
    switch (choice.origin) {
    case DeviceChoice::Origin::Environment:
        return FromVariable.arg(DeviceVariable);
    case DeviceChoice::Origin::SettingsFile:
        return FromSettingsFile.arg(devicesettings::filePath());
    case DeviceChoice::Origin::CommandLine:
    case DeviceChoice::Origin::Unset:
        break;
    }
    return FromCommandLine;
}

} // namespace

void registerScheme(const QString& scheme, Factory factory) {
    schemes()[scheme] = std::move(factory);
}

DeviceChoice currentChoice() {
    if (qEnvironmentVariableIsSet(qPrintable(DeviceVariable)))
        return {DeviceChoice::Origin::Environment,
                DeviceArgument::fromBytes(qgetenv(qPrintable(DeviceVariable)))};
    if (const std::optional<DeviceArgument> stored = devicesettings::storedDevice())
        return {DeviceChoice::Origin::SettingsFile, *stored};
    return {};
}

std::unique_ptr<CallerIdControl> createFor(const DeviceChoice& choice) {
    // With nothing chosen, a modem that reports caller ID is the one device that can be taken
    // without asking: a sound card may be anything, and is never picked by itself.
    if (choice.origin == DeviceChoice::Origin::Unset)
        return modem::makeFoundModemControl();
    const auto factory = schemes().constFind(choice.value.beforeColon());
    if (factory == schemes().constEnd())
        throw EControlError(UnknownDevice.arg(choice.value.text, originText(choice)));
    return (*factory)(choice.value.afterColon());
}

std::unique_ptr<CallerIdControl> create(const QString& classId) {
    const DeviceChoice choice = currentChoice();
    if (classId != OrvexClassId)
        throw EControlError(QStringLiteral("Sınıf kayıtlı değil: %1 (%2=%3)")
                                .arg(classId, DeviceVariable, choice.value.text));
    return createFor(choice);
}

} // namespace controls
