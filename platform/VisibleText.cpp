#include "platform/VisibleText.h"

QString withVisibleNul(QString text) {
    text.replace(QChar(u'\0'), QChar(u'\u2400'));
    return text;
}
