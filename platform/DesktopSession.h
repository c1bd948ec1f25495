#pragma once

#include <QString>

class QCoreApplication;

// Where the program meets the desktop session before and just after the application object
// exists: which display it opens, and Qt's own texts in Turkish.
namespace desktopsession {

// What the session offers, as the environment tells it.
struct Session {
    QString platform;       // QT_QPA_PLATFORM
    QString x11Display;     // DISPLAY
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString sessionType;    // XDG_SESSION_TYPE
};

struct PlatformChoice {
    // The platform to ask Qt for; empty leaves Qt's own choice.
    QString platform;
    // Why no window can be shown; empty when one can.
    QString missing;
};

// The placements of the windows (centred main window, guides at their corner) need X11: on a
// Wayland session that also offers X (XWayland) the xcb platform is taken. Without any display,
// missing names what is not there.
PlatformChoice choosePlatform(const Session& session);

Session currentSession();

// Applies choosePlatform to this process. Returns what is missing, empty when a window can open.
QString preparePlatform();

// Qt's own texts (the context menu of a text box, the buttons of a message box) in Turkish,
// whatever the locale, like the rest of the interface. Returns whether the translation was found.
bool translateQt(QCoreApplication& application);

} // namespace desktopsession
