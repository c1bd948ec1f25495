#pragma once

#include "device/DeviceArgument.h"

#include <QString>

#include <optional>

// The device layer's settings file, $XDG_CONFIG_HOME/callerid-test/callerid-test.conf (INI): its
// key `device` takes the same values as CALLERID_DEVICE. QSettings reads the file as UTF-8 text, so
// a value whose bytes are no text there (a Latin-5 file name) is kept as @ByteArray(...).
namespace devicesettings {

QString filePath();

// The device the file names; nothing where the file or the key is missing.
std::optional<DeviceArgument> storedDevice();

// Writes the device into the file; false, with the reason, where it cannot be written.
bool storeDevice(const DeviceArgument& value, QString& reason);

} // namespace devicesettings
