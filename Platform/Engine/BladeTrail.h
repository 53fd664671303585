#pragma once
// A swipe trail: a textured strip through the last points of a finger, widest at the
// newest point. With automatic dimming on, each point fades out over the fade time and
// is dropped when it has faded; update() moves the trail's clock.
#include <cstdint>
#include <deque>

#include "EngineObjectPtr.h"
#include "Engine/Geometry.h"
#include "Engine/Ref.h"
#include "Engine/Texture.h"

namespace engine {

class BladeTrail : public Ref {
public:
    // Autoreleased; null without a texture, with a stroke of 0 or below, or a limit
    // below 2 points.
    static BladeTrail* create(Texture* texture, float stroke, int pointLimit);

    void setOpacity(uint8_t opacity) { m_opacity = opacity; }
    uint8_t getOpacity() const { return m_opacity; }
    void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }
    // Points fade and go only while this is on (off at creation).
    void setAutoDim(bool on) { m_autoDim = on; }
    bool isAutoDim() const { return m_autoDim; }
    // Seconds a point lives; a value of 0 or below is taken as the smallest step.
    void setFadeTime(float seconds) { m_fadeTime = seconds > 0.001f ? seconds : 0.001f; }
    float getFadeTime() const { return m_fadeTime; }
    // Default fade time of trails created from now on (0.3 s at start).
    static void setDefaultFadeTime(float seconds);
    static float getDefaultFadeTime();

    void onEnter() { m_running = true; }
    bool isRunning() const { return m_running; }

    // Adds a point (engine units, y up); at the limit the oldest point goes.
    void push(const Vec2& point);
    // Ages the points by dt seconds; with automatic dimming, faded points go.
    void update(float dt);
    // Drops every point.
    void reset() { m_points.clear(); }
    bool isEmpty() const { return m_points.empty(); }
    size_t pointCount() const { return m_points.size(); }
    int pointLimit() const { return m_limit; }
    float stroke() const { return m_stroke; }
    Texture* getTexture() const { return m_texture.Get(); }

    // Draws the strip into the current target: one quad per pair of points.
    void visit();

private:
    struct Point {
        Vec2 pos;
        float age;
    };
    BladeTrail() = default;

    EngineObjectPtr<Texture> m_texture;
    float m_stroke = 0;
    int m_limit = 0;
    uint8_t m_opacity = 255;
    Color3B m_color{255, 255, 255};
    bool m_autoDim = false;
    bool m_running = false;
    float m_fadeTime = 0.3f;
    std::deque<Point> m_points;  // oldest first
};

}  // namespace engine
