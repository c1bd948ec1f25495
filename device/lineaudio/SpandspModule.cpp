#include "device/lineaudio/SpandspModule.h"

#include "platform/ModuleLoader.h"

namespace lineaudio {

const SpandspModule& spandspModule() {
    return modules::load<SpandspModule>(QStringLiteral("spandsp"));
}

} // namespace lineaudio
