#include "device/lineaudio/alsa/AlsaCapture.h"

#include "device/lineaudio/ClipStandard.h"
#include "device/lineaudio/MultiLineDecoder.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>

namespace lineaudio {

namespace {

// How long a read waits for audio before it lets the worker look whether it should stop.
constexpr int WaitMilliseconds = 100;
// ALSA's own buffer: enough to ride over a busy moment of the worker. ALSA makes a period of a
// quarter of it, 100 ms, which is how often a read finds audio waiting.
constexpr unsigned LatencyMicroseconds = 400000;

// ALSA reports its failures on stderr as well; the control reports them itself.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The reasons a user meets, in the program's language; ALSA's own text for the rest.
QString reasonText(int error) {
    switch (-error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return QStringLiteral("böyle bir aygıt yok");
    case EBUSY:
        return QStringLiteral("başka bir program kullanıyor");
    case EACCES:
    case EPERM:
        return QStringLiteral("izin yok");
    case EINVAL:
        return QStringLiteral("geçersiz bağımsız değişken");
    case EIO:
        return QStringLiteral("giriş/çıkış hatası");
    default:
        return QString::fromLocal8Bit(snd_strerror(error));
    }
}

QString takeText(char* text) {
    const QString taken = QString::fromLocal8Bit(text);
    free(text);
    return taken;
}

AlsaModule::Card describeCard(int card) {
    AlsaModule::Card described{card, {}, {}};
    char* name = nullptr;
    if (card < 0 || snd_card_get_name(card, &name) < 0)
        return {};
    described.name = takeText(name);
    char* longName = nullptr;
    if (snd_card_get_longname(card, &longName) == 0)
        described.longName = takeText(longName);
    return described;
}

// The most channels the PCM captures; 0 where it cannot be opened to ask (in use). The caller has
// quietened ALSA.
unsigned maxCaptureChannels(const QByteArray& pcmName) {
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, pcmName.constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0)
        return 0;
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    unsigned channels = 0;
    if (snd_pcm_hw_params_any(pcm, params) >= 0)
        snd_pcm_hw_params_get_channels_max(params, &channels);
    snd_pcm_close(pcm);
    return channels;
}

} // namespace

AlsaCapture::AlsaCapture(QString pcmName, _snd_pcm* pcm)
    : m_pcmName(std::move(pcmName))
    , m_pcm(pcm, &snd_pcm_close) {}

AlsaCapture::~AlsaCapture() = default;

AlsaModule::Opened AlsaCapture::open(const QString& pcmName, int requestedLines) {
    AlsaModule::Opened opened;
    auto refuseOpen = [&](int error) {
        opened.failure =
            QStringLiteral("Ses kartı cihazı %1 açılamıyor: %2").arg(pcmName, reasonText(error));
        return std::move(opened);
    };
    snd_lib_error_set_handler(quietAlsa);
    const QByteArray name = pcmName.toLocal8Bit();
    snd_pcm_t* pcm = nullptr;
    if (const int error =
            snd_pcm_open(&pcm, name.constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
        error < 0)
        return refuseOpen(error);
    snd_pcm_info_t* info = nullptr;
    snd_pcm_info_alloca(&info);
    const int card = snd_pcm_info(pcm, info) == 0 ? snd_pcm_info_get_card(info) : -1;
    const int device = card >= 0 ? int(snd_pcm_info_get_device(info)) : 0;
    opened.card = describeCard(card);
    if (requestedLines > 0)
        opened.lines = requestedLines;
    else if (card >= 0) {
        // The card's own channel count, whatever a plug layer above could make of it, asked of
        // its hardware device while nothing else of ours holds it open.
        snd_pcm_close(pcm);
        const QByteArray hardware =
            "hw:" + QByteArray::number(card) + ',' + QByteArray::number(device);
        opened.lines = std::clamp(int(maxCaptureChannels(hardware)), 1, MultiLineDecoder::MaxLines);
        if (const int error =
                snd_pcm_open(&pcm, name.constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
            error < 0)
            return refuseOpen(error);
    } else
        opened.lines = 1;
    auto capture = std::make_unique<AlsaCapture>(pcmName, pcm);

    const int error =
        snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                           unsigned(opened.lines), SampleRate, 1, LatencyMicroseconds);
    if (error < 0 || (snd_pcm_start(pcm) < 0 && snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING)) {
        opened.failure =
            QStringLiteral("Ses kartı cihazı %1 üzerinden 8 kHz, 16 bit %2 hat kaydedilemiyor: %3")
                .arg(pcmName, QString::number(opened.lines), reasonText(error));
        return opened;
    }
    opened.capture = std::move(capture);
    return opened;
}

AudioSource::Read AlsaCapture::read(int16_t* frames, int maxFrames) {
    AudioSource::Read result;
    snd_pcm_t* pcm = m_pcm.get();
    int error = snd_pcm_wait(pcm, WaitMilliseconds);
    if (error >= 0) {
        const snd_pcm_sframes_t got = snd_pcm_readi(pcm, frames, snd_pcm_uframes_t(maxFrames));
        if (got >= 0) {
            result.frames = int(got);
            return result;
        }
        error = int(got);
    }
    if (error == -EAGAIN)
        return result;
    // An overrun (the worker fell behind) or a suspend: start again where the card is now.
    if ((error == -EPIPE || error == -ESTRPIPE) && snd_pcm_recover(pcm, error, 1) == 0 &&
        (snd_pcm_start(pcm) == 0 || snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING))
        return result;
    result.failure =
        QStringLiteral("Ses kartı cihazı %1 ile kayıt durdu: %2").arg(m_pcmName, reasonText(error));
    return result;
}

QList<AlsaModule::CaptureDevice> AlsaCapture::captureDevices() {
    snd_lib_error_set_handler(quietAlsa);
    QList<AlsaModule::CaptureDevice> devices;
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        snd_ctl_t* control = nullptr;
        if (snd_ctl_open(&control, QByteArray("hw:" + QByteArray::number(card)).constData(), 0) < 0)
            continue;
        const QString cardName = describeCard(card).name;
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
            devices << AlsaModule::CaptureDevice{
                hardware, cardName, QString::fromLocal8Bit(snd_pcm_info_get_name(info)),
                maxCaptureChannels(hardware)};
        }
        snd_ctl_close(control);
    }
    return devices;
}

} // namespace lineaudio
