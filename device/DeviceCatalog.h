#pragma once

#include "device/CallerIdControl.h"
#include "device/DeviceArgument.h"

#include <QList>
#include <QString>

// The devices this computer offers the program, for a person to choose from.
namespace devicecatalog {

struct Entry {
    // What CALLERID_DEVICE or the settings file takes.
    QString value;
    QString description;
};

// The modems that switch caller-ID reporting on, the ALSA capture devices with their channel
// counts, and the demonstration.
QList<Entry> availableDevices();

// Opens and starts the device that value names, and lets it go again. Throws EControlError where
// no control is registered for value.
ControlStatus tryDevice(const DeviceArgument& value);

} // namespace devicecatalog
