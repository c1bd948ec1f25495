// StrToInt fed arbitrary text. Beyond "no crash, no undefined behaviour" it checks what the rules
// promise whatever the text: leading blanks change nothing, nothing may follow the digits, every
// value it gives reads back from its decimal and its "$" form, and a refusal names the text.
#include "FuzzText.h"
#include "Require.h"

#include "platform/Exceptions.h"
#include "platform/StrToInt.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

std::optional<std::int32_t> tryStrToInt(const QString& text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError& error) {
        if (error.message() != QStringLiteral("'%1' is not a valid integer value").arg(text)) {
            std::fprintf(stderr, "wrong message: %s\n", qPrintable(error.message()));
            std::abort();
        }
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzzText(data, size);
    const std::optional<std::int32_t> value = tryStrToInt(text);

    require(tryStrToInt(u' ' + text) == value, "a leading blank changes the result");
    if (!value)
        return 0;
    require(!tryStrToInt(text + u' '), "a trailing blank is accepted");
    require(tryStrToInt(QString::number(*value)) == value, "the decimal form reads differently");
    const QString hex = QString::number(static_cast<std::uint32_t>(*value), 16);
    require(tryStrToInt(u'$' + hex) == value, "the $ form reads differently");
    require(tryStrToInt(QStringLiteral("0x") + hex.toUpper()) == value,
            "the 0x form reads differently");
    return 0;
}
