#pragma once

#include "device/CallerIdControl.h"

#include <QString>

#include <functional>
#include <memory>

// Which control stands behind the program's class identifier is the device layer's own setting:
// the environment variable CALLERID_DEVICE, "SCHEME" or "SCHEME:ARGUMENT" (demo, script:FILE, ...).
namespace controls {

// The class identifier under which the program asks for its caller-ID control.
inline const QString OrvexClassId = QStringLiteral("{5B0E7C41-3D2A-4F6B-9C8E-1A2B3C4D5E6F}");

using Factory = std::function<std::unique_ptr<CallerIdControl>(const QString& argument)>;

// Adds or replaces a scheme (tests register their own test control this way).
void registerScheme(const QString& scheme, Factory factory);

// Creates the control registered for classId as CALLERID_DEVICE chooses it. Throws EControlError
// when no control is registered for that choice, naming it.
std::unique_ptr<CallerIdControl> create(const QString& classId);

} // namespace controls
