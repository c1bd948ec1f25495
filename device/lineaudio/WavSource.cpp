#include "device/lineaudio/WavSource.h"

#include "device/lineaudio/SourceIdentity.h"
#include "platform/Exceptions.h"

#include <QFileInfo>

namespace lineaudio {

WavSource::WavSource(QByteArray fileName, Pace pace)
    : m_fileName(std::move(fileName))
    , m_path(regularfile::displayName(m_fileName))
    , m_pace(pace) {}

WavSource::~WavSource() = default;

ControlStatus WavSource::open() {
    close();
    regularfile::Opened opened = regularfile::openForReading(m_fileName);
    if (!opened.failure.isEmpty())
        return ControlStatus::failure(
            QStringLiteral("Kayıt %1 okunamıyor: %2").arg(m_path, opened.failure));
    if (!m_recording) {
        try {
            m_recording = sndfileModule().recording(m_path);
        } catch (const EControlError& error) {
            return ControlStatus::failure(
                QStringLiteral("Kayıt %1 okunamıyor: %2").arg(m_path, error.message()));
        }
    }
    m_descriptor = std::move(opened.file);
    const ControlStatus status = m_recording->open(m_descriptor.get(), opened.size);
    if (!status.ok)
        close();
    return status;
}

void WavSource::close() {
    if (m_recording)
        m_recording->close();
    m_descriptor = {};
}

AudioSource::Read WavSource::read(int16_t* frames, int maxFrames) {
    if (!m_descriptor.isOpen()) {
        Read result;
        result.failure = QStringLiteral("Kayıt %1 açık değil").arg(m_path);
        return result;
    }
    return m_recording->read(frames, maxFrames);
}

int WavSource::lines() const {
    return m_recording ? m_recording->lines() : 0;
}

QString WavSource::model() const {
    return QFileInfo(m_path).fileName();
}

QString WavSource::serial() const {
    return stableIdentifier(QStringLiteral("WAV"), QFileInfo(m_path).absoluteFilePath());
}

} // namespace lineaudio
