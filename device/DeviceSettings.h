#pragma once

#include <QString>

#include <optional>

// The device layer's settings file, $XDG_CONFIG_HOME/callerid-test/callerid-test.conf (INI): its
// key `device` takes the same values as CALLERID_DEVICE.
namespace devicesettings {

QString filePath();

// The device the file names; nothing where the file or the key is missing.
std::optional<QString> storedDevice();

// Writes the device into the file; false, with the reason, where it cannot be written.
bool storeDevice(const QString& value, QString& reason);

} // namespace devicesettings
