#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

// The regional long time format: hour (with or without a leading zero), the locale's separator,
// two-digit minutes and seconds, and on a 12-hour clock the AM/PM designator after a space at the
// end, or in front followed by a space where the locale puts it first.
namespace timeformat {

// A QTime format string built from the locale's parts.
QString longTimeFormat(const QLocale& locale);

// The format in force; built from the system locale at first use and rebuilt by reload().
QString currentLongTimeFormat();
void reload();

QString formatLongTime(const QTime& time);

} // namespace timeformat
