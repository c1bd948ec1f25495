#include "platform/TonePlayer.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <numbers>

namespace {

constexpr unsigned SampleRate = 44100;
constexpr double Amplitude = 0.5 * INT16_MAX;
constexpr unsigned LatencyUs = 50000;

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

} // namespace

TonePlayer::~TonePlayer() {
    close();
}

void TonePlayer::play(int frequencyHz, int durationMs) {
    if (frequencyHz <= 0 || durationMs <= 0 || !open())
        return;
    // A device lost while playing is closed, to be opened afresh for the next tone.
    if (!write(sineTone(frequencyHz, durationMs)))
        close();
}

bool TonePlayer::open() {
    if (m_pcm)
        return true;
    if (m_unavailable)
        return false;
    snd_lib_error_set_handler(ignoreAlsaError);
    if (snd_pcm_open(&m_pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        m_pcm = nullptr;
        m_unavailable = true;
        return false;
    }
    if (snd_pcm_set_params(m_pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, SampleRate,
                           1, LatencyUs) < 0) {
        close();
        m_unavailable = true;
        return false;
    }
    return true;
}

void TonePlayer::close() {
    if (m_pcm)
        snd_pcm_close(m_pcm);
    m_pcm = nullptr;
}

bool TonePlayer::write(const std::vector<std::int16_t>& samples) {
    // The previous tone's drain left the device stopped; it plays again once prepared.
    if (snd_pcm_prepare(m_pcm) < 0)
        return false;
    std::size_t done = 0;
    while (done < samples.size()) {
        snd_pcm_sframes_t written =
            snd_pcm_writei(m_pcm, samples.data() + done, samples.size() - done);
        if (written < 0 && snd_pcm_recover(m_pcm, static_cast<int>(written), 1) < 0)
            return false;
        if (written > 0)
            done += static_cast<std::size_t>(written);
    }
    return snd_pcm_drain(m_pcm) >= 0;
}
