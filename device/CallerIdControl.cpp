#include "device/CallerIdControl.h"

#include <QMetaObject>

void CallerIdControl::raiseEvent(int dispId, QStringList args) {
    QMetaObject::invokeMethod(
        this,
        [this, dispId, args = std::move(args)] {
            if (m_sink)
                m_sink->invoke(dispId, args);
        },
        Qt::QueuedConnection);
}
