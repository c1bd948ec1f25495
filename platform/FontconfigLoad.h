#pragma once

#include "platform/SideThread.h"

// Loads fontconfig's configuration and font caches (FcInit: some milliseconds of reading and
// parsing files) on a thread of its own, while the caller does something that needs no font and
// leaves the environment as it is (fontconfig reads it as it loads). The font database's first
// use, when the first window is built, then finds fontconfig loaded instead of loading it there.
// wait() returns once it is loaded; so does the destructor. Without a thread to spare nothing is
// loaded here, and fontconfig loads at its first use as it would.
class FontconfigLoad {
public:
    FontconfigLoad();

    void wait() { m_load.wait(); }

private:
    SideThread m_load;
};
