#pragma once

#include "device/CallerIdControl.h"
#include "device/DeviceArgument.h"

#include <QString>

#include <functional>
#include <memory>

// Which control stands behind the program's class identifier is the device layer's own setting,
// "SCHEME" or "SCHEME:ARGUMENT" (demo, script:FILE, modem:PORT, ...): the environment variable
// CALLERID_DEVICE where it is set, else the settings file's `device` key (DeviceSettings.h), else
// the first USB modem that switches caller-ID reporting on, else no device.
namespace controls {

// The class identifier under which the program asks for its caller-ID control.
inline const QString OrvexClassId = QStringLiteral("{5B0E7C41-3D2A-4F6B-9C8E-1A2B3C4D5E6F}");

// A factory gets what follows "SCHEME:" both as text and as the bytes it was given.
using Factory = std::function<std::unique_ptr<CallerIdControl>(const DeviceArgument& argument)>;

// Adds or replaces a scheme (tests register their own test control this way).
void registerScheme(const QString& scheme, Factory factory);

// A device choice and where it came from, which an error about it names.
struct DeviceChoice {
    enum class Origin { Environment, SettingsFile, CommandLine, Unset } origin = Origin::Unset;
    DeviceArgument value;
};

// The environment variable where it is set, else the settings file, else unset.
DeviceChoice currentChoice();

// Creates the control for a choice; an unset one looks for a caller-ID modem. Throws
// EControlError when no control is registered for it, saying in the user's language which
// value was wrong, where it came from and which values are valid.
std::unique_ptr<CallerIdControl> createFor(const DeviceChoice& choice);

// Creates the control registered for classId as currentChoice() chooses it. Throws
// EControlError when no control is registered for that choice, naming it.
std::unique_ptr<CallerIdControl> create(const QString& classId);

} // namespace controls
