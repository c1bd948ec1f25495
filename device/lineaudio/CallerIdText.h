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

// "DD.MM.YYYY HH:MM": the message's own date and time in the year that puts it nearest to now,
// or the reception time where the message carries none.
QString dateTime(const CallerId& call, const QDateTime& received, const QDateTime& now);

// The message's date and time in the year (last, this or next) that puts it nearest to now.
QDateTime inNearestYear(const ClipDateTime& dateTime, const QDateTime& now);

// The caller's name (or why there is none) and the further fields, separated by "; ".
QString otherText(const CallerId& call);

// DeviceID, Line, PhoneNumber, DateTime, OtherText.
QStringList eventArguments(const QString& deviceId, int line, const CallerId& call,
                           const QDateTime& received, const QDateTime& now);

} // namespace callertext

} // namespace lineaudio
