#pragma once

#include "device/CallerIdControl.h"
#include "device/DeviceArgument.h"

#include <QString>

#include <memory>

namespace modem {

// modem:PORT[,PORT...]: one modem a line, 1 to 4, each port as PORT or PORT@BAUD. Throws
// EControlError for a malformed argument.
std::unique_ptr<CallerIdControl> makeModemControl(const DeviceArgument& setting);

// The first USB modem that switches caller-ID reporting on, searched for while the program runs:
// absent until one is found, and for good where there is none (FoundModemControl).
std::unique_ptr<CallerIdControl> makeFoundModemControl();

} // namespace modem
