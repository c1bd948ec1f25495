/*
 * Hands the module loader one stateless object, built on the first call and shared by later ones,
 * which forwards opening and listing to AlsaCapture's static functions.
 */
#include "device/lineaudio/AlsaModule.h"
#include "device/lineaudio/alsa/AlsaCapture.h"
#include "platform/ModuleLoader.h"

namespace lineaudio {

namespace {

class Alsa final : public AlsaModule {
public:
    Opened openCapture(const QString& pcmName, int requestedLines) const override {
        return AlsaCapture::open(pcmName, requestedLines);
    }

    QList<CaptureDevice> captureDevices() const override { return AlsaCapture::captureDevices(); }
};

} // namespace

} // namespace lineaudio

CALLERID_MODULE_ENTRY callerid_module() {
    static const lineaudio::Alsa module;
    // Alsa is local to this file, so callers get a pointer to the base they can name.
    return static_cast<const lineaudio::AlsaModule*>(&module);
}
