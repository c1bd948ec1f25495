/*
 * Hands the module loader one object that gives access to spandsp's caller-ID functions. Receivers
 * are made anew for each request and belong to the caller, and each burst gets its own
 * transmitter. Walking a message's fields instead uses a single receiver state, which lives as
 * long as the module object.
 */
#include "device/lineaudio/SpandspModule.h"
#include "device/lineaudio/spandsp/AdsiFskReceiver.h"
#include "device/lineaudio/spandsp/AdsiTransmitter.h"
#include "platform/ModuleLoader.h"

#include <spandsp.h>

namespace lineaudio {

namespace {

class Spandsp final : public SpandspModule {
public:
    std::unique_ptr<Receiver> fskReceiver(ClipStandard standard, MessageSink sink) const override {
        return std::make_unique<AdsiFskReceiver>(standard, std::move(sink));
    }

    std::vector<int16_t> fskBurst(ClipStandard standard, const QByteArray& message,
                                  const transmit::FskOptions& options) const override {
        return adsi::fskBurst(standard, message, options);
    }

    std::vector<int16_t> dtmfBurst(const QByteArray& digits) const override {
        return adsi::dtmfBurst(digits);
    }

    // Steps through a message one field a call: the returned position goes into the next call, and
    // a negative one ends the walk. The body points into message, so it is valid only as long as
    // message is.
    int nextField(const uint8_t* message, int length, int position, uint8_t* type,
                  const uint8_t** body, int* bodyLength) const override {
        return adsi_next_field(m_fieldReader.get(), message, length, position, type, body,
                               bodyLength);
    }

private:
    // spandsp walks the fields of an FSK message; it only needs a receiver of the standard,
    // which it never changes.
    std::unique_ptr<adsi_rx_state_t, int (*)(adsi_rx_state_t*)> m_fieldReader{
        adsi_rx_init(nullptr, ADSI_STANDARD_CLIP, nullptr, nullptr), &adsi_rx_free};
};

} // namespace

} // namespace lineaudio

CALLERID_MODULE_ENTRY callerid_module() {
    // Built on the first call, which also creates the field reader; later calls return the same
    // object.
    static const lineaudio::Spandsp module;
    return static_cast<const lineaudio::SpandspModule*>(&module);
}
