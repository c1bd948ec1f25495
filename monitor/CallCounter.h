#pragma once

#include <cstdint>

// The number of the last call shown since the last reset: one signed 32-bit counter for the whole
// process, kept beside the main window rather than in it.
extern std::int32_t CallCounter;
