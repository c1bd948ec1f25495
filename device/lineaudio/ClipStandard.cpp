#include "device/lineaudio/ClipStandard.h"

namespace lineaudio {

QString standardName(ClipStandard standard) {
    switch (standard) {
    case ClipStandard::EtsiFsk:
        return QStringLiteral("ETSI-FSK");
    case ClipStandard::BellFsk:
        return QStringLiteral("Bell202");
    case ClipStandard::Dtmf:
        return QStringLiteral("DTMF");
    }
    return {};
}

} // namespace lineaudio
