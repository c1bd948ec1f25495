#pragma once

#include <QString>

#include <cstdint>

// Text to a signed 32-bit integer: leading blanks, an optional sign, then decimal digits or
// hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may follow. A hexadecimal value may
// use all 32 bits and reads as signed. Anything else throws EConvertError
// "'TEXT' is not a valid integer value".
std::int32_t StrToInt(const QString& text);
