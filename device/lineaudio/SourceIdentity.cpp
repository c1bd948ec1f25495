#include "device/lineaudio/SourceIdentity.h"

#include <QCryptographicHash>

namespace lineaudio {

QString stableIdentifier(const QString& kind, const QString& source) {
    const QByteArray digest =
        QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha1).left(4);
    return kind + u'-' + QString::fromLatin1(digest.toHex().toUpper());
}

} // namespace lineaudio
