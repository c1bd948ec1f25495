#pragma once

#include <array>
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
    // One biquad in transposed direct form II.
    struct Section {
        float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float z1 = 0, z2 = 0;
        float filter(float x) {
            const float y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    std::array<Section, 2> m_sections;
};

} // namespace lineaudio
