#include "device/lineaudio/DeviceText.h"

#include "platform/CodePage.h"

namespace lineaudio {

QString deviceText(QByteArrayView bytes) {
    QString text = codepage::fromAnsi(bytes.toByteArray());
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    return text;
}

} // namespace lineaudio
