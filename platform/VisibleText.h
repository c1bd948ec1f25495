#pragma once

#include <QString>

// Outside text (a device's model, a script's line) may hold a NUL. A C string, the screen
// reader's bus and stderr alike, ends there and drops the rest without a sign; shown as the
// symbol for NUL, the text reaches them whole.
QString withVisibleNul(QString text);
