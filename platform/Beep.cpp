#include "platform/Beep.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr unsigned SampleRate = 44100;
constexpr double Amplitude = 0.5 * INT16_MAX;
constexpr unsigned LatencyUs = 50000;

beep::Sink& sink() {
    static beep::Sink value;
    return value;
}

// ALSA reports its own failures on stderr (no card, no such device); the tone is a courtesy, so
// a machine without sound stays silent in every sense.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

std::vector<std::int16_t> sineTone(int frequencyHz, int durationMs) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(SampleRate) * durationMs / 1000);
    const double step = 2 * std::numbers::pi * frequencyHz / SampleRate;
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(Amplitude * std::sin(step * i)));
    return samples;
}

void play(snd_pcm_t* pcm, const std::vector<std::int16_t>& samples) {
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, SampleRate, 1,
                           LatencyUs) < 0)
        return;
    std::size_t done = 0;
    while (done < samples.size()) {
        snd_pcm_sframes_t written =
            snd_pcm_writei(pcm, samples.data() + done, samples.size() - done);
        if (written < 0 && snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0)
            return;
        if (written > 0)
            done += static_cast<std::size_t>(written);
    }
    snd_pcm_drain(pcm);
}

} // namespace

void Beep(int frequencyHz, int durationMs) {
    if (sink()) {
        sink()(frequencyHz, durationMs);
        return;
    }
    if (frequencyHz <= 0 || durationMs <= 0)
        return;
    snd_lib_error_set_handler(ignoreAlsaError);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return;
    play(pcm, sineTone(frequencyHz, durationMs));
    snd_pcm_close(pcm);
}

namespace beep {
void setSink(Sink value) {
    sink() = std::move(value);
}
} // namespace beep
