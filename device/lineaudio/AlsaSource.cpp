#include "device/lineaudio/AlsaSource.h"

#include "device/lineaudio/ClipStandard.h"
#include "device/lineaudio/MultiLineDecoder.h"
#include "device/lineaudio/SourceIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace

AlsaSource::AlsaSource(QString pcmName, int lines)
    : m_pcmName(std::move(pcmName))
    , m_requestedLines(lines)
    , m_pcm(nullptr, &snd_pcm_close)
    , m_model(m_pcmName) {}

AlsaSource::~AlsaSource() = default;

ControlStatus AlsaSource::open() {
    close();
    snd_lib_error_set_handler(quietAlsa);
    const QByteArray name = m_pcmName.toLocal8Bit();
    snd_pcm_t* pcm = nullptr;
    if (const int error =
            snd_pcm_open(&pcm, name.constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
        error < 0)
        return ControlStatus::failure(
            failure(QStringLiteral("Ses kartı cihazı %1 açılamıyor: %2"), error));
    snd_pcm_info_t* info = nullptr;
    snd_pcm_info_alloca(&info);
    const int card = snd_pcm_info(pcm, info) == 0 ? snd_pcm_info_get_card(info) : -1;
    const int device = card >= 0 ? int(snd_pcm_info_get_device(info)) : 0;
    describeCard(card);
    if (m_requestedLines > 0)
        m_lines = m_requestedLines;
    else if (card >= 0) {
        // The card's own channel count, whatever a plug layer above could make of it, asked of
        // its hardware device while nothing else of ours holds it open.
        snd_pcm_close(pcm);
        const QByteArray hardware =
            "hw:" + QByteArray::number(card) + ',' + QByteArray::number(device);
        m_lines = std::clamp(int(maxCaptureChannels(hardware)), 1, MultiLineDecoder::MaxLines);
        if (const int error =
                snd_pcm_open(&pcm, name.constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
            error < 0)
            return ControlStatus::failure(
                failure(QStringLiteral("Ses kartı cihazı %1 açılamıyor: %2"), error));
    } else
        m_lines = 1;
    m_pcm.reset(pcm);

    const int error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                                         unsigned(m_lines), SampleRate, 1, LatencyMicroseconds);
    if (error < 0 || (snd_pcm_start(pcm) < 0 && snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING)) {
        const QString message =
            QStringLiteral("Ses kartı cihazı %1 üzerinden 8 kHz, 16 bit %2 hat kaydedilemiyor: %3")
                .arg(m_pcmName, QString::number(m_lines), reasonText(error));
        close();
        return ControlStatus::failure(message);
    }
    return ControlStatus::success();
}

void AlsaSource::close() {
    m_pcm.reset();
}

AudioSource::Read AlsaSource::read(int16_t* frames, int maxFrames) {
    Read result;
    if (!m_pcm) {
        result.failure = QStringLiteral("Ses kartı cihazı %1 açık değil").arg(m_pcmName);
        return result;
    }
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
    result.failure = failure(QStringLiteral("Ses kartı cihazı %1 ile kayıt durdu: %2"), error);
    return result;
}

void AlsaSource::describeCard(int card) {
    m_model = m_pcmName;
    m_serial = stableIdentifier(QStringLiteral("ALSA"), m_pcmName);
    char* name = nullptr;
    if (card < 0 || snd_card_get_name(card, &name) < 0)
        return;
    m_model = QString::fromLocal8Bit(name);
    free(name);
    char* longName = nullptr;
    if (snd_card_get_longname(card, &longName) == 0) {
        m_serial = stableIdentifier(QStringLiteral("ALSA"), QString::fromLocal8Bit(longName));
        free(longName);
    }
    // A USB sound card: the card's device is an interface of the USB device, which may carry a
    // serial number.
    const QString device =
        QFileInfo(QStringLiteral("/sys/class/sound/card%1/device").arg(card)).canonicalFilePath();
    QFile serial(QDir(device).filePath(QStringLiteral("../serial")));
    if (!device.isEmpty() && serial.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromLatin1(serial.readAll()).trimmed();
        if (!text.isEmpty())
            m_serial = text;
    }
}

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

QString AlsaSource::failure(const QString& message, int error) const {
    return message.arg(m_pcmName, reasonText(error));
}

} // namespace lineaudio
