#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// What the tone reaches of ALSA, in the module libcallerid-tone.so (platform/tone/): loaded when
// the device is first opened (at the first tone, or ahead of it once the window is up), so that
// no libasound is mapped on the way to the first frame.
class ToneModule {
public:
    // ALSA's default playback device, open, mono 16-bit.
    class Device {
    public:
        virtual ~Device() = default;
        // Plays the samples and returns when they have been heard; false where the device was
        // lost on the way.
        virtual bool play(const std::vector<std::int16_t>& samples) = 0;
    };

    // Null where there is no sound device.
    virtual std::unique_ptr<Device> openDefault(unsigned sampleRate, unsigned latencyUs) const = 0;

protected:
    ~ToneModule() = default;
};

// The module, loaded on first use. Throws EControlError, in Turkish, where it cannot be loaded.
const ToneModule& toneModule();
