#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// A call as the window received and showed it: the call event's five texts, the running call
// number it was shown with, and when it arrived (local time, carrying its UTC offset).
struct ShownCall {
    QDateTime received;
    QString deviceId;
    QString line;
    QString number;
    QString dateTime;
    QString otherText;
    std::int32_t callNumber = 0;
};
