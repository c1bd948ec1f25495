#include "device/lineaudio/FskModem.h"

namespace lineaudio {

// ITU-T V.23 forward channel (mode 2): 0 at 2100 Hz, 1 at 1300 Hz. Bell 202: 0 at 2200 Hz, 1 at
// 1200 Hz. Both at 1200 bit/s: spandsp's presets FSK_V23CH1 and FSK_BELL202, written out here so
// that building the receivers does not load spandsp.
FskModem fskModemFor(ClipStandard standard) {
    if (standard == ClipStandard::BellFsk)
        return {2200, 1200, 1200.0f};
    return {2100, 1300, 1200.0f};
}

} // namespace lineaudio
