#pragma once

#include <cstdint>

namespace lineaudio {

// A fourth-order Butterworth high-pass at 400 Hz: the receivers see no DC offset of a sound card
// and no ring voltage (25 Hz and its harmonics), and the tones of the telephone band unchanged.
class HighPassFilter {
public:
    HighPassFilter();
    // Filters count samples into filtered.
    void filter(const int16_t* samples, float* filtered, int count);

private:
    using Lanes = float __attribute__((vector_size(16)));
    using Mask = int32_t __attribute__((vector_size(16)));

    // The two biquads in transposed direct form II, side by side in the lanes of a vector: the
    // second section takes a sample while the first takes the next, so that one vector operation
    // serves both. The first section is lane 2, the second lane 0; the other lanes' coefficients
    // are zero. A high-pass section's numerator is b0 times (1, -2, 1), so one product serves
    // its three terms: doubling is exact, and so is the sign.
    struct Sections {
        Lanes b0{}, a1{}, a2{};
        Lanes z1{}, z2{};
        Lanes filter(Lanes x) {
            const Lanes bx = b0 * x;
            const Lanes y = bx + z1;
            z1 = z2 - (2 * bx + a1 * y);
            z2 = bx - a2 * y;
            return y;
        }
        // The same where only the sections in the lanes set in taking take x.
        Lanes filterOnly(Mask taking, Lanes x) {
            const Lanes z1Before = z1;
            const Lanes z2Before = z2;
            const Lanes y = filter(x);
            z1 = taking ? z1 : z1Before;
            z2 = taking ? z2 : z2Before;
            return y;
        }
    };
    // The filter's work, called only from its own file: AVX2's three-operand forms save the
    // copies of registers that the sections' operations take, and enable no FMA, so that every
    // operation stays the same.
    [[gnu::target_clones("avx2", "default")]] static void
    filterWith(Sections& sections, const int16_t* samples, float* filtered, int count);

    Sections m_sections;
};

} // namespace lineaudio
