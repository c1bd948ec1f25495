#include "platform/IconName.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

namespace iconname {

void set(QWidget& window, const QString& name) {
    window.setWindowIconText(name);
    // Other platforms (offscreen among them) may offer the X11 interface without a connection.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != u"xcb" || !x11 || !x11->connection() ||
        !window.windowHandle())
        return;
    // WM_ICON_NAME is a STRING property: Latin-1.
    const QByteArray latin1 = name.toLatin1();
    xcb_connection_t* connection = x11->connection();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()),
                        XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8, uint32_t(latin1.size()),
                        latin1.constData());
    xcb_flush(connection);
}

} // namespace iconname
