#pragma once

// Screen readers announce a top-level window built on a plain QWidget (the guides, the help) as
// a window, not as a filler, and the balloon notice as a notification.
namespace windowaccessible {

// Installs the accessibility factory once; every window's constructor may call it.
void install();

} // namespace windowaccessible
