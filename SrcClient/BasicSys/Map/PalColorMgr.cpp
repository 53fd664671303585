/*
 * Turns a palette number into a colour; 0 returns the caller's own, and unlisted numbers give the
 * XHSL default.
 */
#include "Map/PalColorMgr.h"

XHSL PalColorMgr::GetPalColorHSL(enPaletteType type, const XHSL& custom) {
    XHSL r;
    switch (int(type)) {
        case 0: r = custom; break;
        case 2: r = XHSL(220, 100, 100); break;
        case 3: r = XHSL(130, 100, 100); break;
        case 4: r = XHSL(0, 100, 100); break;
        case 6: r = XHSL(52, 93, 100); break;
        default: break;
    }
    // Only a custom colour can have zero lightness here.
    if (r.lightness == 0) r.lightness = 100;
    return r;
}
