#include "device/ControlData.h"

#include "platform/Exceptions.h"

#include <QStringList>

namespace {

const QString Magic = QStringLiteral("TPF0");

[[noreturn]] void malformed(const QString& what) {
    throw EControlError(QStringLiteral("Denetimin saklanan durumu bozuk: %1").arg(what));
}

} // namespace

QString ControlData::value(const QString& key) const {
    for (const auto& [name, value] : properties)
        if (name == key)
            return value;
    return {};
}

QByteArray ControlData::toBytes() const {
    QString text = Magic + u'\n' + objectName + QStringLiteral(": ") + className + u'\n';
    for (const auto& [key, value] : properties)
        text += key + u'=' + value + u'\n';
    return text.toUtf8();
}

ControlData ControlData::fromBytes(const QByteArray& bytes) {
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || lines[0] != Magic)
        malformed(QStringLiteral("%1 ile başlamıyor").arg(Magic));
    const qsizetype colon = lines.size() > 1 ? lines[1].indexOf(QStringLiteral(": ")) : -1;
    if (colon < 0)
        malformed(QStringLiteral("2. satırda nesne ve sınıf yok"));
    ControlData data;
    data.objectName = lines[1].left(colon);
    data.className = lines[1].mid(colon + 2);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const qsizetype equals = lines[i].indexOf(u'=');
        if (equals <= 0)
            malformed(QStringLiteral("%1. satır Anahtar=Değer biçiminde değil").arg(i + 1));
        data.properties.append({lines[i].left(equals), lines[i].mid(equals + 1)});
    }
    return data;
}
