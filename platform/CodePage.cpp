#include "platform/CodePage.h"

#include <QList>
#include <QtEndian>

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace codepage {

namespace {

// Converts code point by code point so that each one the target cannot hold becomes one '?'.
class Converter {
public:
    Converter(const char* to, const char* from)
        : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts one unit of input; false where the target cannot represent it.
    bool convert(const char* in, size_t inSize, QByteArray& out) {
        char buffer[16];
        char* inPtr = const_cast<char*>(in);
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_cd, &inPtr, &inSize, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
            inSize != 0)
            return false;
        out.append(buffer, outPtr - buffer);
        return true;
    }

private:
    iconv_t m_cd;
};

} // namespace

QByteArray toAnsi(const QString& text) {
    thread_local Converter converter("WINDOWS-1254", "UTF-32LE");
    QByteArray out;
    out.reserve(text.size());
    for (const char32_t codePoint : text.toUcs4()) {
        if (codePoint < 0x80) {
            out.append(static_cast<char>(codePoint));
            continue;
        }
        const quint32 unit = qToLittleEndian(static_cast<quint32>(codePoint));
        if (!converter.convert(reinterpret_cast<const char*>(&unit), sizeof unit, out))
            out.append('?');
    }
    return out;
}

QString fromAnsi(const QByteArray& bytes) {
    thread_local Converter converter("UTF-8", "WINDOWS-1254");
    QByteArray utf8;
    utf8.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) < 0x80) {
            utf8.append(byte);
            continue;
        }
        if (!converter.convert(&byte, 1, utf8))
            utf8.append('?');
    }
    return QString::fromUtf8(utf8);
}

// ASCII is the same in the code page: most texts (numbers, levels, serials) come back as they
// went, and are handed back without the two conversions and their copies.
QString throughAnsi(const QString& text) {
    const bool ascii = std::all_of(text.cbegin(), text.cend(),
                                   [](QChar character) { return character.unicode() < 0x80; });
    return ascii ? text : fromAnsi(toAnsi(text));
}

} // namespace codepage
