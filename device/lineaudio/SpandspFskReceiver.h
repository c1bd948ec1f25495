#pragma once

#include "device/lineaudio/SpandspModule.h"

#include <memory>

namespace lineaudio {

// spandsp's own caller-ID receiver for one FSK standard (V.23 for ETSI, Bell 202 for CLASS), a
// second opinion beside ours: it frames messages itself and hands over only those whose checksum
// holds, each placed in the stream where its bits lay. It lives in the spandsp module
// (spandsp/AdsiFskReceiver.h), which the first receiver loads: the constructor throws
// EControlError where the module cannot be loaded.
class SpandspFskReceiver {
public:
    SpandspFskReceiver(ClipStandard standard, MessageSink sink)
        : m_receiver(spandspModule().fskReceiver(standard, std::move(sink))) {}

    void process(const int16_t* samples, int count, int64_t position) {
        m_receiver->process(samples, count, position);
    }

private:
    std::unique_ptr<SpandspModule::Receiver> m_receiver;
};

} // namespace lineaudio
