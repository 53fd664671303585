#pragma once
// A fuzz target's own check: a broken promise aborts, so the fuzzer keeps the input.
#include <cstdlib>

#define CHECK(c) \
    do {         \
        if (!(c)) std::abort(); \
    } while (0)
