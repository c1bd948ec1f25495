#include "device/lineaudio/FskModem.h"

#include <spandsp.h>

namespace lineaudio {

FskModem fskModemFor(ClipStandard standard) {
    const fsk_spec_t& preset =
        preset_fsk_specs[standard == ClipStandard::BellFsk ? FSK_BELL202 : FSK_V23CH1];
    return {preset.freq_zero, preset.freq_one, float(preset.baud_rate) / 100.0f};
}

} // namespace lineaudio
