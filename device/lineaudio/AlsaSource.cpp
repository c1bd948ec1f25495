#include "device/lineaudio/AlsaSource.h"

#include "device/lineaudio/SourceIdentity.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lineaudio {

AlsaSource::AlsaSource(QString pcmName, int lines)
    : m_pcmName(std::move(pcmName))
    , m_requestedLines(lines)
    , m_model(m_pcmName) {}

AlsaSource::~AlsaSource() = default;

ControlStatus AlsaSource::open() {
    close();
    AlsaModule::Opened opened;
    try {
        opened = alsaModule().openCapture(m_pcmName, m_requestedLines);
    } catch (const EControlError& error) {
        return ControlStatus::failure(
            QStringLiteral("Ses kartı cihazı %1 açılamıyor: %2").arg(m_pcmName, error.message()));
    }
    describeCard(opened.card);
    m_lines = opened.lines;
    if (!opened.capture)
        return ControlStatus::failure(opened.failure);
    m_capture = std::move(opened.capture);
    return ControlStatus::success();
}

void AlsaSource::close() {
    m_capture.reset();
}

AudioSource::Read AlsaSource::read(int16_t* frames, int maxFrames) {
    if (!m_capture) {
        Read result;
        result.failure = QStringLiteral("Ses kartı cihazı %1 açık değil").arg(m_pcmName);
        return result;
    }
    return m_capture->read(frames, maxFrames);
}

void AlsaSource::describeCard(const AlsaModule::Card& card) {
    m_model = m_pcmName;
    m_serial = stableIdentifier(QStringLiteral("ALSA"), m_pcmName);
    if (card.index < 0)
        return;
    m_model = card.name;
    if (!card.longName.isEmpty())
        m_serial = stableIdentifier(QStringLiteral("ALSA"), card.longName);
    // A USB sound card: the card's device is an interface of the USB device, which may carry a
    // serial number.
    const QString device =
        QFileInfo(QStringLiteral("/sys/class/sound/card%1/device").arg(card.index))
            .canonicalFilePath();
    QFile serial(QDir(device).filePath(QStringLiteral("../serial")));
    if (!device.isEmpty() && serial.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromLatin1(serial.readAll()).trimmed();
        if (!text.isEmpty())
            m_serial = text;
    }
}

} // namespace lineaudio
