#include "device/lineaudio/AlsaModule.h"

#include "platform/ModuleLoader.h"

namespace lineaudio {

const AlsaModule& alsaModule() {
    return modules::load<AlsaModule>(QStringLiteral("alsa"));
}

} // namespace lineaudio
