#pragma once

#include "platform/ToneModule.h"

#include <memory>

// Plays tones on ALSA's default device, each call returning when its tone has ended. The device is
// opened at the first tone and kept, so a later tone costs its own length and nothing more. Where
// there is no sound device, or the tone module (ToneModule.h) cannot be loaded, every tone
// returns at once and says nothing: the tone is a courtesy.
class TonePlayer {
public:
    TonePlayer() = default;
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    void play(int frequencyHz, int durationMs);

private:
    bool open();

    std::unique_ptr<ToneModule::Device> m_device;
    // A device that could not be opened is not tried again: each attempt may cost as much as the
    // tone.
    bool m_unavailable = false;
};
