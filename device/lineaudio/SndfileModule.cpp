#include "device/lineaudio/SndfileModule.h"

#include "platform/ModuleLoader.h"

namespace lineaudio {

const SndfileModule& sndfileModule() {
    return modules::load<SndfileModule>(QStringLiteral("sndfile"));
}

} // namespace lineaudio
