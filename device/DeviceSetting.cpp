#include "device/DeviceSetting.h"

#include <QFile>

namespace devicesetting {

QByteArray fileName(const QString& argument) {
    const QByteArray setting = qgetenv("CALLERID_DEVICE");
    const qsizetype colon = setting.indexOf(':');
    if (colon >= 0) {
        const QByteArray bytes = setting.mid(colon + 1);
        if (QString::fromLocal8Bit(bytes) == argument)
            return bytes;
    }
    return QFile::encodeName(argument);
}

} // namespace devicesetting
