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

// a * b as the compiler's own complex product has it for finite values, without its check for
// infinities and NaNs, which costs more than the product and never fires on a correlator's sums.
inline std::complex<float> times(std::complex<float> a, std::complex<float> b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

} // namespace lineaudio
