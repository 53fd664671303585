#pragma once
// The integer constants of the game world module, generated from GameConstants.txt.
#include <cstddef>

struct GameConstant {
    const char* name;
    long value;
};

// The constants in table order; `count` receives their number.
const GameConstant* GameConstants(size_t* count);
