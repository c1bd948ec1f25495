#include "device/lineaudio/CallerIdText.h"

namespace lineaudio::callertext {

namespace {

const QString PrivateNumber = QStringLiteral("Numara gizli");
const QString UnavailableNumber = QStringLiteral("Numara alınamadı");
const QString PrivateName = QStringLiteral("İsim gizli");
const QString UnavailableName = QStringLiteral("İsim alınamadı");
const QString CalledNumber = QStringLiteral("Aranan: %1");
const QString RedirectingNumber = QStringLiteral("Yönlendiren: %1");
const QString BrokenMessage = QStringLiteral("Sağlama hatası");
const QString DateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm");
// A caller identification is sent as the call arrives: its date is never more than a clock's
// error ahead of the receiver's.
constexpr int MaxDaysAhead = 1;

} // namespace

QString phoneNumber(const CallerId& call) {
    if (!call.number.isEmpty())
        return call.number;
    return call.numberAbsence == Absence::Private ? PrivateNumber : UnavailableNumber;
}

QDateTime inLatestYear(const ClipDateTime& dateTime, const QDateTime& now) {
    const QDateTime latest = now.addDays(MaxDaysAhead);
    // 29 February recurs only every fourth year (every eighth around a century).
    for (int year = latest.date().year(); year > latest.date().year() - 9; --year) {
        const QDate date(year, dateTime.month, dateTime.day);
        if (!date.isValid())
            continue;
        const QDateTime candidate(date, QTime(dateTime.hour, dateTime.minute));
        if (candidate <= latest)
            return candidate;
    }
    return {};
}

QString dateTime(const CallerId& call, const QDateTime& received, const QDateTime& now) {
    const QDateTime sent = call.dateTime ? inLatestYear(*call.dateTime, now) : QDateTime();
    return (sent.isValid() ? sent : received).toString(DateTimeFormat);
}

QString otherText(const CallerId& call) {
    QStringList parts;
    if (!call.name.isEmpty())
        parts << call.name;
    else if (call.nameAbsence == Absence::Private)
        parts << PrivateName;
    else if (call.nameAbsence == Absence::Unavailable)
        parts << UnavailableName;
    if (!call.calledNumber.isEmpty())
        parts << CalledNumber.arg(call.calledNumber);
    if (!call.redirectingNumber.isEmpty())
        parts << RedirectingNumber.arg(call.redirectingNumber);
    if (!call.intact)
        parts << BrokenMessage;
    return parts.join(QStringLiteral("; "));
}

QStringList eventArguments(const QString& deviceId, int line, const CallerId& call,
                           const QDateTime& received, const QDateTime& now) {
    return {deviceId, QString::number(line), phoneNumber(call), dateTime(call, received, now),
            otherText(call)};
}

} // namespace lineaudio::callertext
