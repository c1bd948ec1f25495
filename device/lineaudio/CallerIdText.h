#pragma once

#include "device/lineaudio/CallerId.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lineaudio {

// What the control reports for a caller identification: the texts of OnCallerID.
namespace callertext {

// The number, or a short text that says why there is none.
QString phoneNumber(const CallerId& call);

// "DD.MM.YYYY HH:MM": the message's own date and time in the latest year that puts it no more
// than a day ahead of now, or the reception time where the message carries no usable date.
QString dateTime(const CallerId& call, const QDateTime& received, const QDateTime& now);

// The message's date and time in the latest year that puts it no more than a day ahead of now;
// invalid where no year holds that date (30 February).
QDateTime inLatestYear(const ClipDateTime& dateTime, const QDateTime& now);

// The caller's name (or why there is none) and the further fields, separated by "; ".
QString otherText(const CallerId& call);

// DeviceID, Line, PhoneNumber, DateTime, OtherText.
QStringList eventArguments(const QString& deviceId, int line, const CallerId& call,
                           const QDateTime& received, const QDateTime& now);

} // namespace callertext

} // namespace lineaudio
