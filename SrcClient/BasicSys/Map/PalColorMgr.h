/*
 * Defines a hue, saturation and lightness triple, the numbered presets, and a stateless lookup
 * from number to triple.
 */
#pragma once
// Palette colour presets offered to the item views.
#include <cstdint>

struct XHSL {
    int32_t hue;
    int32_t saturation;
    int32_t lightness;
    XHSL() { Reset(); }
    XHSL(int h, int s, int l) : hue(h), saturation(s), lightness(l) {}
    // The default is full lightness, not all zeros.
    void Reset() {
        hue = 0;
        saturation = 0;
        lightness = 100;
    }
};

enum enPaletteType : int {
    PAL_CUSTOM = 0,
    PAL_BLUE = 2,
    PAL_GREEN = 3,
    PAL_RED = 4,
    PAL_GOLD = 6,
};

class PalColorMgr {
public:
    static XHSL GetPalColorHSL(enPaletteType type, const XHSL& custom);
};
