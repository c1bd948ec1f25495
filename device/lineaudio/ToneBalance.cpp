#include "device/lineaudio/ToneBalance.h"

#include <algorithm>
#include <cmath>

namespace lineaudio {

namespace {

// How much of the energies each character tells: one character's few bits measure them
// roughly, a seizure's thirty characters closely.
constexpr float EnergySmoothing = 1.0f / 32;
// The energies count once this share of them comes from characters (some twenty): before, a few
// characters' measure would weigh the tones by its own noise.
constexpr float SettledShare = 0.5f;
// A flat line measures up to this much (0.7 dB) of a weaker space tone by noise alone; a smaller
// measure leaves the tones as they arrive.
constexpr float EvenGain = 1.08f;
// A tilt beyond this is no line's; a larger measure is noise.
constexpr float MaxSpaceGain = 2.0f;

} // namespace

void ToneBalance::observe(float markEnergy, float spaceEnergy) {
    m_markEnergy += EnergySmoothing * (markEnergy - m_markEnergy);
    m_spaceEnergy += EnergySmoothing * (spaceEnergy / (m_spaceGain * m_spaceGain) - m_spaceEnergy);
    m_settled += EnergySmoothing * (1 - m_settled);
    if (m_settled < SettledShare || m_markEnergy <= 0 || m_spaceEnergy <= 0)
        return;
    // The space tone is weighed up, never down: weighing it down where a line carries it the
    // stronger loses bursts in noise that the plain comparison reads.
    const float gain = std::sqrt(m_markEnergy / m_spaceEnergy);
    m_spaceGain = gain > EvenGain ? std::min(gain, MaxSpaceGain) : 1.0f;
}

} // namespace lineaudio
