/*
 * Draws rectangles and lines at once through DrawShape, in one colour kept between calls.
 */
#include "Engine/Primitives.h"

#include "Engine/QuadRenderer.h"
#include "Gl/GlHeaders.h"

namespace engine {

namespace {
Color4F g_drawColor;
}

void SetDrawColor(const Color4F& color) { g_drawColor = color; }
const Color4F& GetDrawColor() { return g_drawColor; }

void DrawSolidRect(const Vec2& o, const Vec2& d) {
    // Strip order: the two middle points form the edge both triangles share, so the corners cross
    // over instead of running round.
    const Vec2 points[4] = {o, Vec2(d.x, o.y), Vec2(o.x, d.y), d};
    DrawShape(GL_TRIANGLE_STRIP, points, 4, g_drawColor);
}

void DrawLine(const Vec2& from, const Vec2& to) {
    const Vec2 points[2] = {from, to};
    DrawShape(GL_LINES, points, 2, g_drawColor);
}

void SetLineWidth(float width) { glLineWidth(width); }

}  // namespace engine
