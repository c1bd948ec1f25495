#pragma once

#include "device/lineaudio/ClipStandard.h"

#include <spandsp.h>

namespace lineaudio::adsi {

// spandsp's name for the standard of an FSK message: Bell 202 is its CLASS, V.23 its CLIP.
inline int fskStandard(ClipStandard standard) {
    return standard == ClipStandard::BellFsk ? ADSI_STANDARD_CLASS : ADSI_STANDARD_CLIP;
}

} // namespace lineaudio::adsi
