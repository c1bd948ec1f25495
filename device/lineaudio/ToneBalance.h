#pragma once

namespace lineaudio {

// How much weaker a line carries the space tone than the mark tone. A line's loss rises with
// frequency (2 dB between Bell 202's tones on a line tilted by 6 dB over the band), and a receiver
// that compares the two tones' energies as they arrive reads a weak space as a mark. The clock
// weighs the space tone up so that its correlator holds as much energy, over a mark bit and a
// space bit together, as the mark tone's: the difference of the two then lies as far above zero
// for a mark as below it for a space.
class ToneBalance {
public:
    // What the space tone's correlator is multiplied by.
    float spaceGain() const { return m_spaceGain; }

    // A character read in clear FSK: the mark and the space correlator's energy, each the sum of
    // its mean over the character's mark bits and its mean over its space bits (the space
    // correlator already weighed by spaceGain()).
    void observe(float markEnergy, float spaceEnergy);

private:
    // Both move together, character by character, so that their ratio weighs each character by
    // its loudness: a burst's characters count for far more than any that noise made up between
    // bursts.
    float m_markEnergy = 0;
    float m_spaceEnergy = 0;
    float m_settled = 0; // how much of the energies comes from characters, 0 to 1
    float m_spaceGain = 1;
};

} // namespace lineaudio
