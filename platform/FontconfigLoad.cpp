#include "platform/FontconfigLoad.h"

#include <fontconfig/fontconfig.h>

FontconfigLoad::FontconfigLoad()
    : m_load([] { FcInit(); }) {}
