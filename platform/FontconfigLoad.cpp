#include "platform/FontconfigLoad.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

FontconfigLoad::FontconfigLoad() {
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread: fontconfig loads where Qt first asks for it.
    }
}

FontconfigLoad::~FontconfigLoad() {
    wait();
}

void FontconfigLoad::wait() {
    if (m_thread.joinable())
        m_thread.join();
}
