#pragma once

#include <cstdio>
#include <cstdlib>

// A fuzz target's check: a broken promise ends the run, so that libFuzzer keeps the input.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}
