#pragma once

#include <cstdint>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;

// Plays tones on ALSA's default device, each call returning when its tone has ended. The device is
// opened at the first tone and kept, so a later tone costs its own length and nothing more. Where
// there is no sound device, every tone returns at once and says nothing.
class TonePlayer {
public:
    TonePlayer() = default;
    ~TonePlayer();
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    void play(int frequencyHz, int durationMs);

private:
    bool open();
    void close();
    bool write(const std::vector<std::int16_t>& samples);

    snd_pcm_t* m_pcm = nullptr;
    // A device that could not be opened is not tried again: each attempt may cost as much as the
    // tone.
    bool m_unavailable = false;
};
