#pragma once
// Per-draw state that callers pass with a bitmap, a 9-slice bitmap or an animation
// frame. The canvas applies it to the engine sprite for one draw and restores it.
#include "XGeometry.h"

struct XDrawCxt {
    float scaleX;
    float scaleY;
    float rotation;  // degrees, as the sprite's rotation takes it
    int alpha;       // 0..255; the low byte is used
    WPixel color;    // tint; red, green and blue reach the sprite
    bool grayMode;
    float anchorX;   // 0 left edge, 1 right edge
    float anchorY;   // 0 bottom edge, 1 top edge
    XRect clip;      // canvas coordinates; empty means no clip

    XDrawCxt() { Reset(); }

    void Reset() {
        scaleX = 1.0f;
        scaleY = 1.0f;
        rotation = 0.0f;
        alpha = 255;
        rgbReset();
        grayMode = false;
        anchorX = 0.5f;
        anchorY = 0.5f;
        clip = XRect();
    }
    void rgbReset() { color = WPixel(255, 255, 255, 255); }
};
