#pragma once

#include <complex>

namespace lineaudio {

// One output of an FSK receiver's correlator: the space and mark tones mixed down and summed
// over the last bit's length, the mark tone's energy less the space tone's, the two together.
struct Correlation {
    std::complex<float> space;
    std::complex<float> mark;
    float difference = 0;
    float energy = 0;
};

} // namespace lineaudio
