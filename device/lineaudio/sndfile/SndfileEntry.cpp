/*
 * Hands the module loader one shared factory object; each recording it makes belongs to the
 * caller.
 */
#include "device/lineaudio/SndfileModule.h"
#include "device/lineaudio/sndfile/SndfileRecording.h"
#include "platform/ModuleLoader.h"

namespace lineaudio {

namespace {

class Sndfile final : public SndfileModule {
public:
    std::unique_ptr<Recording> recording(const QString& shownName) const override {
        // The recording starts closed: read() reports a failure until open() has succeeded.
        return std::make_unique<SndfileRecording>(shownName);
    }
};

} // namespace

} // namespace lineaudio

CALLERID_MODULE_ENTRY callerid_module() {
    static const lineaudio::Sndfile module;
    return static_cast<const lineaudio::SndfileModule*>(&module);
}
