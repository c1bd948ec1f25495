#include "platform/ModuleLoader.h"
#include "platform/ToneModule.h"

#include <alsa/asoundlib.h>

namespace {

// ALSA reports its own failures on stderr (no card, no such device); the tone is a courtesy, so
// a machine without sound stays silent in every sense.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class AlsaToneDevice final : public ToneModule::Device {
public:
    explicit AlsaToneDevice(snd_pcm_t* pcm)
        : m_pcm(pcm) {}
    ~AlsaToneDevice() override { snd_pcm_close(m_pcm); }
    AlsaToneDevice(const AlsaToneDevice&) = delete;
    AlsaToneDevice& operator=(const AlsaToneDevice&) = delete;

    bool play(const std::vector<std::int16_t>& samples) override {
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

private:
    snd_pcm_t* m_pcm;
};

class AlsaTone final : public ToneModule {
public:
    std::unique_ptr<Device> openDefault(unsigned sampleRate, unsigned latencyUs) const override {
        snd_lib_error_set_handler(ignoreAlsaError);
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
            return nullptr;
        auto device = std::make_unique<AlsaToneDevice>(pcm);
        if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               sampleRate, 1, latencyUs) < 0)
            return nullptr;
        return device;
    }
};

} // namespace

CALLERID_MODULE_ENTRY callerid_module() {
    static const AlsaTone module;
    return static_cast<const ToneModule*>(&module);
}
