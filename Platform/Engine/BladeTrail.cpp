/*
 * Keeps the recent points of a stroke in a queue, oldest at the front, and turns them into
 * textured quads on demand. push() appends with age 0, update() ages the points and takes expired
 * ones from the front, and visit() builds the strip afresh from what is left. Trimming at the
 * front is enough because the points age together, so no point is older than the one before it.
 */
#include "Engine/BladeTrail.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/QuadRenderer.h"

namespace engine {

namespace {
float g_defaultFade = 0.3f;
}

void BladeTrail::setDefaultFadeTime(float seconds) { g_defaultFade = seconds > 0.001f ? seconds : 0.001f; }
float BladeTrail::getDefaultFadeTime() { return g_defaultFade; }

BladeTrail* BladeTrail::create(Texture* texture, float stroke, int pointLimit) {
    // Written as !(stroke > 0) so that a NaN stroke is refused too.
    if (!texture || !(stroke > 0) || pointLimit < 2) return nullptr;
    BladeTrail* t = new BladeTrail();
    t->m_texture.Reset(texture);
    t->m_stroke = stroke;
    t->m_limit = pointLimit;
    t->m_fadeTime = g_defaultFade;
    t->autorelease();
    return t;
}

void BladeTrail::push(const Vec2& point) {
    // One NaN or infinite coordinate would spoil the quads on both sides of the point.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return;
    m_points.push_back(Point{point, 0.0f});
    while (m_points.size() > size_t(m_limit)) m_points.pop_front();
}

void BladeTrail::update(float dt) {
    if (!(dt > 0)) return;
    for (Point& p : m_points) p.age += dt;
    // Ages advance even with dimming off, so switching it on later can drop old points at the next
    // update.
    if (!m_autoDim) return;
    while (!m_points.empty() && m_points.front().age >= m_fadeTime) m_points.pop_front();
}

void BladeTrail::visit() {
    if (m_points.size() < 2 || !m_texture) return;
    const size_t n = m_points.size();
    // Half widths grow from the oldest point to the newest.
    auto halfWidth = [&](size_t i) { return 0.5f * m_stroke * float(i + 1) / float(n); };
    auto alphaOf = [&](size_t i) {
        float a = float(m_opacity) / 255.0f;
        // The clamp matters when a point is past the fade time but not yet dropped: a negative
        // alpha must not reach the uint8_t casts below.
        if (m_autoDim) a *= std::max(0.0f, 1.0f - m_points[i].age / m_fadeTime);
        return a;
    };
    auto vertex = [&](const Vec2& p, float u, float v, float a) {
        QuadVertex q;
        q.x = p.x;
        q.y = p.y;
        q.u = u;
        q.v = v;
        // Colour is multiplied by alpha here: red 200 at alpha 0.5 gives r 100 and a 128.
        q.r = uint8_t(std::lround(m_color.r * a));
        q.g = uint8_t(std::lround(m_color.g * a));
        q.b = uint8_t(std::lround(m_color.b * a));
        q.a = uint8_t(std::lround(255.0f * a));
        return q;
    };
    std::vector<Quad> quads;
    quads.reserve(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec2 a = m_points[i].pos, b = m_points[i + 1].pos;
        float dx = b.x - a.x, dy = b.y - a.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        // Coinciding points give no direction, and the division below would be by zero or nearly
        // so.
        if (len < 1e-4f) continue;
        dx /= len;
        dy /= len;
        const Vec2 na(-dy, dx);  // left of the direction of travel
        // With a stroke of 8 and 4 points the half widths run 1, 2, 3, 4; neighbouring quads use
        // the same width at their common point.
        const float wa = halfWidth(i), wb = halfWidth(i + 1);
        const float ua = float(i) / float(n - 1), ub = float(i + 1) / float(n - 1);
        const float aa = alphaOf(i), ab = alphaOf(i + 1);
        Quad q;
        q.bl = vertex(Vec2(a.x - na.x * wa, a.y - na.y * wa), ua, 1, aa);
        q.tl = vertex(Vec2(a.x + na.x * wa, a.y + na.y * wa), ua, 0, aa);
        q.br = vertex(Vec2(b.x - na.x * wb, b.y - na.y * wb), ub, 1, ab);
        q.tr = vertex(Vec2(b.x + na.x * wb, b.y + na.y * wb), ub, 0, ab);
        quads.push_back(q);
    }
    if (quads.empty()) return;
    QuadState state;
    state.texture = m_texture.Get();
    DrawQuads(state, quads.data(), int(quads.size()));
}

}  // namespace engine
