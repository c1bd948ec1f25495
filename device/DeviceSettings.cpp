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

std::optional<QString> storedDevice() {
    const QSettings settings(filePath(), QSettings::IniFormat);
    if (!settings.contains(DeviceKey))
        return std::nullopt;
    // An unquoted value with commas (two modems) reads as a list.
    const QVariant value = settings.value(DeviceKey);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

bool storeDevice(const QString& value, QString& reason) {
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(DeviceKey, value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    reason = settings.status() == QSettings::AccessError ? QStringLiteral("dosyaya yazılamıyor")
                                                         : QStringLiteral("dosya bozuk");
    return false;
}

} // namespace devicesettings
