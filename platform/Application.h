#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// The application object: title, the message loop, and the exit codes.
namespace application {

using Windows = std::vector<std::unique_ptr<QWidget>>;

// Runs the program: opens the display (printing what is missing and returning 1 when there is
// none), creates the application object with the program's name alone (no argument acts, Qt's own
// options included) and Qt's texts in Turkish, sets its title, calls createWindows (which
// builds the windows the start needs, the main window first, and hands them over), shows the main
// window, runs the message loop until the main window is closed (whatever other windows are open),
// destroys the windows, the last built first, and returns 0. An error thrown by createWindows is
// shown in an error box (plain text, cut to what a box can show; not under the offscreen platform,
// where nobody could close it), printed whole on stderr, and gives exit code 1. iconFile, when
// given, is the application's icon, set before createWindows is called.
int run(int& argc, char** argv, const QString& title, const std::function<Windows()>& createWindows,
        const QString& iconFile = {});

// Hands a window built while the program runs (on its first showing) to run(), which destroys it
// with the others. Throws Exception when no program is running.
void adoptWindow(std::unique_ptr<QWidget> window);

} // namespace application
