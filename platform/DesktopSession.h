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

// Qt's settings for this program's own connection to the X display, in force while the
// application object opens it and gone once this is destroyed, so that no process the program
// starts later inherits them. A setting the user made is kept as it is.
//
// The window's paints go to the X server in the request itself rather than through a
// shared-memory segment: with the segment, every paint first waits for a round trip to the server
// (the segment must be free before Qt draws into it again), and the signal meters repaint a small
// area five times a second. What is drawn is the same either way; over a remote display Qt
// already paints so.
class DisplayConnectionSettings {
public:
    DisplayConnectionSettings();
    ~DisplayConnectionSettings();
    DisplayConnectionSettings(const DisplayConnectionSettings&) = delete;
    DisplayConnectionSettings& operator=(const DisplayConnectionSettings&) = delete;

private:
    bool m_setHere;
};

// Qt's own texts (the context menu of a text box, the buttons of a message box) in Turkish,
// whatever the locale, like the rest of the interface. Returns whether the translation was found.
bool translateQt(QCoreApplication& application);

} // namespace desktopsession
