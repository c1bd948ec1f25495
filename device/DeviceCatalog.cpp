#include "device/DeviceCatalog.h"

#include "device/ControlRegistry.h"
#include "device/lineaudio/AlsaModule.h"
#include "device/modem/ModemSearch.h"
#include "platform/Exceptions.h"

namespace devicecatalog {

namespace {

// The sound cards' capture devices; none where the alsa module cannot be loaded, which then
// says so among them.
QList<Entry> captureDevices() {
    QList<lineaudio::AlsaModule::CaptureDevice> devices;
    try {
        devices = lineaudio::alsaModule().captureDevices();
    } catch (const EControlError& error) {
        return {Entry{QStringLiteral("alsa:"),
                      QStringLiteral("ses kartları listelenemiyor: %1").arg(error.message())}};
    }
    QList<Entry> entries;
    for (const lineaudio::AlsaModule::CaptureDevice& device : devices) {
        const QString count = device.channels > 0
                                  ? QStringLiteral("%1 kanal").arg(device.channels)
                                  : QStringLiteral("kullanımda, kanal sayısı bilinmiyor");
        entries << Entry{QStringLiteral("alsa:plug") + QString::fromLatin1(device.hardware),
                         QStringLiteral("ses kartı %1: %2, %3 (hat bağlayıcısı üzerinden hat sesi)")
                             .arg(device.cardName, device.deviceName, count)};
    }
    return entries;
}

} // namespace

QList<Entry> availableDevices() {
    QList<Entry> entries;
    for (const modem::FoundModem& found : modem::findCallerIdModems()) {
        QString description = QStringLiteral("arayan kimliği modemi %1").arg(found.model);
        if (!found.usbProduct.isEmpty() && found.usbProduct != found.model)
            description += QStringLiteral(" (%1)").arg(found.usbProduct);
        entries << Entry{QStringLiteral("modem:") + found.port, description};
    }
    entries << captureDevices();
    entries << Entry{QStringLiteral("demo"),
                     QStringLiteral("demo: dört hatta kaydedilmiş çağrılar, döngü hâlinde")};
    return entries;
}

ControlStatus tryDevice(const DeviceArgument& value) {
    const std::unique_ptr<CallerIdControl> control =
        controls::createFor({controls::DeviceChoice::Origin::CommandLine, value});
    return control->startMonitoring();
}

} // namespace devicecatalog
