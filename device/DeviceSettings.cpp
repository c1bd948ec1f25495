#include "device/DeviceSettings.h"

#include <QSettings>
#include <QStandardPaths>

namespace devicesettings {

namespace {

const QString DeviceKey = QStringLiteral("device");

} // namespace

QString filePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/callerid-test/callerid-test.conf");
}

std::optional<DeviceArgument> storedDevice() {
    const QSettings settings(filePath(), QSettings::IniFormat);
    if (!settings.contains(DeviceKey))
        return std::nullopt;
    const QVariant value = settings.value(DeviceKey);
    if (value.typeId() == QMetaType::QByteArray)
        return DeviceArgument::fromBytes(value.toByteArray());
    // An unquoted value with commas (two modems) reads as a list.
    if (value.typeId() == QMetaType::QStringList)
        return DeviceArgument::fromText(value.toStringList().join(u','));
    return DeviceArgument::fromText(value.toString());
}

bool storeDevice(const DeviceArgument& value, QString& reason) {
    QSettings settings(filePath(), QSettings::IniFormat);
    // Text where the bytes are text, so that the file stays readable and editable.
    if (DeviceArgument::fromText(value.text).bytes == value.bytes)
        settings.setValue(DeviceKey, value.text);
    else
        settings.setValue(DeviceKey, value.bytes);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    reason = settings.status() == QSettings::AccessError ? QStringLiteral("dosyaya yazılamıyor")
                                                         : QStringLiteral("dosya bozuk");
    return false;
}

} // namespace devicesettings
