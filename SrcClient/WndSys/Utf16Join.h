#pragma once
// Text reaches a window's OnChar one UTF-16 unit at a time; a character beyond the
// basic plane comes as two units. JoinUtf16Unit turns the units back into UTF-8.
#include <cstdint>
#include <string>

// Feeds one unit. pendingHigh holds a high half until its low half comes (0 when none).
// Answers the UTF-8 of the character the unit completes: 1 to 3 bytes for a plain unit,
// 4 for a pair, empty while a high half waits. A lone half (a low one without a high
// one before it, a high one followed by anything but a low one) is dropped, so the
// answer is always valid UTF-8.
std::string JoinUtf16Unit(uint16_t& pendingHigh, unsigned long unit);
