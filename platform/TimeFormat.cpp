#include "platform/TimeFormat.h"

namespace timeformat {

namespace {

bool isHourToken(QChar c) {
    return c == u'h' || c == u'H';
}
bool isDesignatorToken(QChar c) {
    return c == u'a' || c == u'A';
}

QString& current() {
    static QString format;
    return format;
}

} // namespace

QString longTimeFormat(const QLocale& locale) {
    // The locale's own long format ends in a time-zone token, so only its parts are read: the
    // hour's leading zero, the separator after the hour, and the AM/PM designator and its place.
    const QString pattern = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype hour = [&] {
        for (qsizetype i = 0; i < pattern.size(); ++i)
            if (isHourToken(pattern[i]))
                return i;
        return qsizetype(-1);
    }();
    const bool leadingZero =
        hour >= 0 && hour + 1 < pattern.size() && isHourToken(pattern[hour + 1]);

    QString separator = QStringLiteral(":");
    if (hour >= 0) {
        qsizetype i = hour;
        while (i < pattern.size() && isHourToken(pattern[i]))
            ++i;
        qsizetype end = i;
        while (end < pattern.size() && !pattern[end].isLetter())
            ++end;
        if (end > i)
            separator = pattern.mid(i, end - i).remove(u'\'');
    }

    qsizetype designator = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i)
        if (isDesignatorToken(pattern[i])) {
            designator = i;
            break;
        }
    const bool twelveHour = designator >= 0;

    const QString quoted = QStringLiteral("'%1'").arg(separator);
    const QString hourToken = twelveHour
                                  ? (leadingZero ? QStringLiteral("hh") : QStringLiteral("h"))
                                  : (leadingZero ? QStringLiteral("HH") : QStringLiteral("H"));
    QString format = hourToken + quoted + QStringLiteral("mm") + quoted + QStringLiteral("ss");
    // "Ap" is the locale's designator as it stands; "AP" would upper-case it ("pm" -> "PM").
    if (twelveHour)
        format =
            designator < hour ? QStringLiteral("Ap ") + format : format + QStringLiteral(" Ap");
    return format;
}

QString currentLongTimeFormat() {
    if (current().isEmpty())
        reload();
    return current();
}

void reload() {
    current() = longTimeFormat(QLocale::system());
}

QString formatLongTime(const QTime& time) {
    return QLocale::system().toString(time, currentLongTimeFormat());
}

} // namespace timeformat
