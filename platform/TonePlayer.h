#pragma once

#include "platform/ToneModule.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Plays tones on ALSA's default device, each call returning when its tone has ended. The device is
// opened at the first tone and kept, so a later tone costs its own length and nothing more. Where
// there is no sound device, or the tone module (ToneModule.h) cannot be loaded, a tone returns
// at once and says nothing: the tone is a courtesy. A device that could not be opened is tried
// again at a tone RetryAfter or more later.
class TonePlayer {
public:
    using Clock = std::chrono::steady_clock;
    // An attempt to open the device costs about as much as the tone (ALSA reads its whole
    // configuration and looks for every card), so a device that could not be opened is tried
    // again no sooner than this, at the next tone: a card plugged in later still sounds.
    static constexpr std::chrono::seconds RetryAfter{30};

    explicit TonePlayer(std::function<Clock::time_point()> now = [] { return Clock::now(); });
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    void play(int frequencyHz, int durationMs);

private:
    bool open();

    std::function<Clock::time_point()> m_now;
    std::unique_ptr<ToneModule::Device> m_device;
    // When the last attempt to open the device failed.
    std::optional<Clock::time_point> m_failedAt;
};
