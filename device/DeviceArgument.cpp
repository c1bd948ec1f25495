#include "device/DeviceArgument.h"

// A colon is one byte in UTF-8 and never part of another character, so the first colon of the
// text is the first colon of the bytes.
DeviceArgument DeviceArgument::afterColon() const {
    const qsizetype textColon = text.indexOf(u':');
    const qsizetype byteColon = bytes.indexOf(':');
    if (textColon < 0 || byteColon < 0)
        return {};
    return {text.mid(textColon + 1), bytes.mid(byteColon + 1)};
}

QString DeviceArgument::beforeColon() const {
    const qsizetype colon = text.indexOf(u':');
    return colon < 0 ? text : text.left(colon);
}
