#pragma once

#include "platform/SideThread.h"
#include "platform/ToneModule.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Plays tones on ALSA's default device, each call returning when its tone has ended. The device is
// opened at the first tone, or ahead of it by prepare(), and kept, so a later tone costs its own
// length and nothing more. Where there is no sound device, or the tone module (ToneModule.h)
// cannot be loaded, a tone returns at once and says nothing: the tone is a courtesy. A device
// that could not be opened is tried again at a tone RetryAfter or more later.
class TonePlayer {
public:
    using Clock = std::chrono::steady_clock;
    // Opens the device: null where there is none. May throw EControlError.
    using OpenDevice = std::function<std::unique_ptr<ToneModule::Device>()>;
    // An attempt to open the device costs about as much as the tone (ALSA reads its whole
    // configuration and looks for every card), so a device that could not be opened is tried
    // again no sooner than this, at the next tone: a card plugged in later still sounds.
    static constexpr std::chrono::seconds RetryAfter{30};

    // An empty openDevice opens ALSA's default device through the tone module.
    explicit TonePlayer(
        std::function<Clock::time_point()> now = [] { return Clock::now(); },
        OpenDevice openDevice = {});
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    // Opens the device on a thread of its own, so that the first tone finds it open instead of
    // waiting for ALSA. An attempt that fails counts as the first tone's would.
    void prepare();
    void play(int frequencyHz, int durationMs);

private:
    bool open();
    bool mayTry(Clock::time_point now) const;
    // One attempt, made at now: the device, or the time it failed.
    void attemptOpen(Clock::time_point now);

    std::function<Clock::time_point()> m_now;
    OpenDevice m_openDevice;
    std::unique_ptr<ToneModule::Device> m_device;
    // When the last attempt to open the device failed.
    std::optional<Clock::time_point> m_failedAt;
    // While prepare()'s thread runs it alone touches m_device and m_failedAt. Last: it is
    // waited for before the rest goes.
    std::unique_ptr<SideThread> m_preparing;
};
