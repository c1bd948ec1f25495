#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

// A fuzz input as the wide text a device or a user could hand the program: UTF-8, unless the
// input starts with a UTF-16LE byte order mark, in which case the rest is taken unit by unit, so
// that lone surrogates and other text UTF-8 cannot carry are tried too.
inline QString fuzzText(const std::uint8_t* data, std::size_t size) {
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        QString text((size - 2) / 2, Qt::Uninitialized);
        std::memcpy(text.data(), data + 2, text.size() * sizeof(QChar));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}
