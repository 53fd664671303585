#pragma once
// Immediate shapes in engine coordinates: a draw colour, solid rectangles and lines.
#include "Engine/Geometry.h"

namespace engine {

// The colour of the following shapes (straight alpha, 0..1 each).
void SetDrawColor(const Color4F& color);
const Color4F& GetDrawColor();
// A filled rectangle between two opposite corners.
void DrawSolidRect(const Vec2& origin, const Vec2& destination);
void DrawLine(const Vec2& from, const Vec2& to);
// Line width in pixels (GL state; the render layer may also set it with GL directly).
void SetLineWidth(float width);

}  // namespace engine
