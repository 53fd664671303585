/*
 * Rebuilds characters from UTF-16 units, with the caller's pendingHigh as the only state kept
 * between calls.
 */
#include "Utf16Join.h"

#include "StringUtil.h"

std::string JoinUtf16Unit(uint16_t& pendingHigh, unsigned long unit) {
    const uint32_t u = uint32_t(unit) & 0xFFFF;
    const uint32_t high = pendingHigh;
    // Cleared before the branches, so a plain unit also drops a waiting half.
    pendingHigh = 0;
    if (u >= 0xD800 && u <= 0xDBFF) {
        pendingHigh = uint16_t(u);  // an earlier high half waiting is dropped
        return std::string();
    }
    if (u >= 0xDC00 && u <= 0xDFFF) {
        if (!high) return std::string();
        // 0xD83D then 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        const uint32_t cp = 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00);
        std::string out(4, '\0');
        out[0] = char(0xF0 | (cp >> 18));
        out[1] = char(0x80 | ((cp >> 12) & 0x3F));
        out[2] = char(0x80 | ((cp >> 6) & 0x3F));
        out[3] = char(0x80 | (cp & 0x3F));
        return out;
    }
    return StringUtil::Utf16CodeToUtf8String(u);
}
