#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace lineaudio {

// One DTMF tone as heard on the line: the key and where it began and ended in the line's stream.
struct DtmfTone {
    char digit = 0;
    int64_t start = 0;
    int64_t end = 0;
    int64_t duration() const { return end - start; }
};

// Hears DTMF tones: a bank of eight tone correlators over 102-sample windows that advance by half
// a window. A window holds a key where one tone of each group stands out of its group, the two
// lie within the twist a line may give them, and together they carry a good part of the window's
// energy. A tone is reported when it ends, once its two frequencies, measured from the phase
// that each turns through from window to window, lie within what a sender may deviate. Silence
// costs one pass over each half window (its energy beside the low group's correlators), and a
// window whose low group holds no key's tone (as under FSK, whose tones lie higher) no more.
class DtmfToneDetector {
public:
    using ToneSink = std::function<void(const DtmfTone&)>;

    explicit DtmfToneDetector(ToneSink sink);

    void process(const float* samples, int count, int64_t position);
    // The stream has ended: a tone still sounding ends here.
    void flush() { endTone(); }

    static constexpr int HopSamples = 51;
    static constexpr int WindowSamples = 2 * HopSamples;

private:
    using Spectrum = std::array<std::complex<float>, 8>;
    // A key and its two tones, as indices into the bank (low group 0 to 3, high group 4 to 7).
    struct Key {
        char key = 0;
        int lowTone = 0;
        int highTone = 0;
    };

    static constexpr size_t GroupTones = 4;

    void analyseHop();
    // That group's tones in the window of the last half and this one.
    void phaseGroup(const Spectrum& hop, int group, Spectrum& window) const;
    // Each of one group's tones' energy in the window.
    static void weighGroup(const Spectrum& window, int group, std::array<float, 8>& energy);
    // Whether the window's low group holds a tone that a key could have; its tones' energies go
    // into energy where the window is loud enough to hold a key at all.
    static bool lowGroupMayHoldKey(const Spectrum& window, float windowEnergy,
                                   std::array<float, 8>& energy);
    // From both groups' energies, where the low group may hold a key: the key the window holds,
    // if any.
    static Key keyInWindow(const std::array<float, 8>& energy, float windowEnergy);
    void follow(const Key& key, const Spectrum& window, int64_t centre);
    void endTone();

    ToneSink m_sink;
    std::array<float, HopSamples> m_hop{};
    int m_filled = 0;
    int64_t m_hopStart = 0;
    float m_previousHopEnergy = 0;
    // The last half window's correlators; the high group's are run only once a window needs
    // them, from its samples (they stay 0 where the half was too weak to hold a tone).
    Spectrum m_previousHop{};
    bool m_previousHighPending = false;
    std::array<float, HopSamples> m_previousSamples{};
    Spectrum m_previousWindow{};
    char m_previousKey = 0;

    // The tone being heard.
    Key m_key;
    int64_t m_firstCentre = 0;
    int64_t m_lastCentre = 0;
    int m_missedWindows = 0;
    std::complex<float> m_lowTurn;
    std::complex<float> m_highTurn;
    // How many pairs of neighbouring windows the turns were measured over.
    int m_turns = 0;
};

} // namespace lineaudio
