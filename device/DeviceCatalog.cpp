#include "device/DeviceCatalog.h"

#include "device/ControlRegistry.h"
#include "device/lineaudio/AlsaSource.h"
#include "device/modem/ModemSearch.h"

#include <alsa/asoundlib.h>

namespace devicecatalog {

namespace {

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

QList<Entry> captureDevices() {
    snd_lib_error_set_handler(quietAlsa);
    QList<Entry> entries;
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        snd_ctl_t* control = nullptr;
        if (snd_ctl_open(&control, QByteArray("hw:" + QByteArray::number(card)).constData(), 0) < 0)
            continue;
        char* cardName = nullptr;
        const QString cardText =
            snd_card_get_name(card, &cardName) == 0 ? QString::fromLocal8Bit(cardName) : QString();
        free(cardName);
        int device = -1;
        while (snd_ctl_pcm_next_device(control, &device) == 0 && device >= 0) {
            snd_pcm_info_t* info = nullptr;
            snd_pcm_info_alloca(&info);
            snd_pcm_info_set_device(info, unsigned(device));
            snd_pcm_info_set_subdevice(info, 0);
            snd_pcm_info_set_stream(info, SND_PCM_STREAM_CAPTURE);
            if (snd_ctl_pcm_info(control, info) < 0)
                continue;
            const QByteArray hardware =
                "hw:" + QByteArray::number(card) + ',' + QByteArray::number(device);
            const unsigned channels = lineaudio::maxCaptureChannels(hardware);
            const QString count = channels > 0
                                      ? QStringLiteral("%1 kanal").arg(channels)
                                      : QStringLiteral("kullanımda, kanal sayısı bilinmiyor");
            entries << Entry{
                QStringLiteral("alsa:plug") + QString::fromLatin1(hardware),
                QStringLiteral("ses kartı %1: %2, %3 (hat bağlayıcısı üzerinden hat sesi)")
                    .arg(cardText, QString::fromLocal8Bit(snd_pcm_info_get_name(info)), count)};
        }
        snd_ctl_close(control);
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
