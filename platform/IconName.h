#pragma once

#include <QString>

class QWidget;

// The name the desktop shows for a window on its taskbar entry, apart from its caption.
namespace iconname {

// Sets the window's icon text. On X11 Qt writes it to _NET_WM_ICON_NAME only; WM_ICON_NAME is
// written too, for taskbars that read the older property. The window must have its native
// window already (from its first showing on).
void set(QWidget& window, const QString& name);

} // namespace iconname
