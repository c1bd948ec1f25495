#pragma once

#include <QByteArrayView>
#include <QString>

namespace lineaudio {

// Text as the line sent it, in the program's single-byte code page; control characters, which
// have no place in a number or a name, become '?'.
QString deviceText(QByteArrayView bytes);

} // namespace lineaudio
