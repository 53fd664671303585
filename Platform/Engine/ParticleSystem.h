#pragma once
// A quad particle system: an emitter in gravity or radius mode whose parameters carry
// variances, with an optional animated texture (a grid of frames), advanced by the
// caller and drawn at once into the current render target.
#include <cstdint>
#include <string>
#include <vector>

#include "EngineObjectPtr.h"
#include "Engine/Geometry.h"
#include "Engine/QuadRenderer.h"
#include "Engine/Ref.h"
#include "Engine/Texture.h"
#include "Gl/GlHeaders.h"

namespace engine {

class Dictionary;

// Told once when a finished (stopped or expired) system has lost its last particle;
// called from inside update().
class IParticleSystemListener {
public:
    virtual void onParticleSystemStop() = 0;

protected:
    ~IParticleSystemListener() {}
};

// When set, maps the emitter's position (x, y) to world coordinates in place of the
// position itself; free particles stay where they were emitted in that world.
typedef void (*ParticlePositionConvert)(int x, int y, int& outX, int& outY);

// The generator every particle system draws its random numbers from (main thread).
void SeedParticleRandom(uint32_t seed);

struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ONE_MINUS_SRC_ALPHA;
};

class ParticleSystemQuad : public Ref {
public:
    enum Mode { kGravity = 0, kRadius = 1 };
    // Duration of a system that runs until stopped.
    static constexpr float kDurationInfinity = -1;
    // End size or end radius equal to the start value of each particle.
    static constexpr float kStartEqualToEnd = -1;

    // All autoreleased; null when the init fails.
    static ParticleSystemQuad* create();
    static ParticleSystemQuad* createWithTotalParticles(int count);
    // From a particle property list, with the texture the caller supplies (may be null:
    // the particles are drawn as untextured squares).
    static ParticleSystemQuad* createWithDictionary(Dictionary* dict, Texture* texture);
    // The ready-made fireworks: a fountain of coloured sparks falling back, endless.
    static ParticleSystemQuad* createFireworks();

    ~ParticleSystemQuad() override;

    // Room for `count` particles (at least 1); the system starts active.
    bool initWithTotalParticles(int count);
    // Every particle key of the property list; unknown keys are ignored, absent ones
    // take 0 (the blend factors: one, one minus source alpha). The emission rate is the
    // particle count over the life. The folder is where a texture named in the list would be looked for; the
    // texture given here is used instead and the folder is only kept.
    bool initWithDictionary(Dictionary* dict, const std::string& folder, Texture* texture);

    // Advances by dt seconds: emits, moves and ages the particles.
    void update(float dt);
    // Draws the live particles now.
    void visit();
    // No more emission; the live particles run out.
    void stopSystem();
    // Starts emitting again from time 0 with no particles.
    void resetSystem();
    bool isActive() const { return m_active; }
    int getParticleCount() const { return int(m_particles.size()); }

    void setListener(IParticleSystemListener* listener) { m_listener = listener; }
    IParticleSystemListener* getListener() const { return m_listener; }
    void setConvertFunc(ParticlePositionConvert fn) { m_convert = fn; }
    ParticlePositionConvert getConvertFunc() const { return m_convert; }

    // Node placement (engine coordinates, y up).
    void setPosition(const Vec2& p) { m_position = p; }
    void setPosition(float x, float y) { m_position = Vec2(x, y); }
    const Vec2& getPosition() const { return m_position; }
    void setAnchorPoint(const Vec2& a) { m_anchor = a; }
    const Vec2& getAnchorPoint() const { return m_anchor; }
    void setContentSize(const Size& s) { m_contentSize = s; }
    const Size& getContentSize() const { return m_contentSize; }

    void setTexture(Texture* texture);
    Texture* getTexture() const { return m_texture.Get(); }
    void setTextureName(const std::string& name) { m_textureName = name; }
    const std::string& getTextureName() const { return m_textureName; }

    // Changing the count drops the live particles.
    void setTotalParticles(int count);
    int getTotalParticles() const { return m_total; }

    float getAngle() const { return m_angle; }
    void setAngle(float v) { m_angle = v; }
    float getAngleVar() const { return m_angleVar; }
    void setAngleVar(float v) { m_angleVar = v; }
    float getDuration() const { return m_duration; }
    void setDuration(float v) { m_duration = v; }
    const BlendFunc& getBlendFunc() const { return m_blend; }
    void setBlendFunc(const BlendFunc& b) { m_blend = b; }
    const Color4F& getStartColor() const { return m_startColor; }
    void setStartColor(const Color4F& c) { m_startColor = c; }
    const Color4F& getStartColorVar() const { return m_startColorVar; }
    void setStartColorVar(const Color4F& c) { m_startColorVar = c; }
    const Color4F& getEndColor() const { return m_endColor; }
    void setEndColor(const Color4F& c) { m_endColor = c; }
    const Color4F& getEndColorVar() const { return m_endColorVar; }
    void setEndColorVar(const Color4F& c) { m_endColorVar = c; }
    float getStartSize() const { return m_startSize; }
    void setStartSize(float v) { m_startSize = v; }
    float getStartSizeVar() const { return m_startSizeVar; }
    void setStartSizeVar(float v) { m_startSizeVar = v; }
    float getEndSize() const { return m_endSize; }
    void setEndSize(float v) { m_endSize = v; }
    float getEndSizeVar() const { return m_endSizeVar; }
    void setEndSizeVar(float v) { m_endSizeVar = v; }
    // Emitter offset inside the node.
    const Vec2& getSourcePosition() const { return m_sourcePosition; }
    void setSourcePosition(const Vec2& p) { m_sourcePosition = p; }
    const Vec2& getPosVar() const { return m_posVar; }
    void setPosVar(const Vec2& p) { m_posVar = p; }
    // Spin in degrees, clockwise.
    float getStartSpin() const { return m_startSpin; }
    void setStartSpin(float v) { m_startSpin = v; }
    float getStartSpinVar() const { return m_startSpinVar; }
    void setStartSpinVar(float v) { m_startSpinVar = v; }
    float getEndSpin() const { return m_endSpin; }
    void setEndSpin(float v) { m_endSpin = v; }
    float getEndSpinVar() const { return m_endSpinVar; }
    void setEndSpinVar(float v) { m_endSpinVar = v; }
    int getEmitterMode() const { return m_mode; }
    void setEmitterMode(int mode) { m_mode = mode; }

    // Gravity mode.
    const Vec2& getGravity() const { return m_gravity; }
    void setGravity(const Vec2& g) { m_gravity = g; }
    float getSpeed() const { return m_speed; }
    void setSpeed(float v) { m_speed = v; }
    float getSpeedVar() const { return m_speedVar; }
    void setSpeedVar(float v) { m_speedVar = v; }
    float getRadialAccel() const { return m_radialAccel; }
    void setRadialAccel(float v) { m_radialAccel = v; }
    float getRadialAccelVar() const { return m_radialAccelVar; }
    void setRadialAccelVar(float v) { m_radialAccelVar = v; }
    float getTangentialAccel() const { return m_tangentialAccel; }
    void setTangentialAccel(float v) { m_tangentialAccel = v; }
    float getTangentialAccelVar() const { return m_tangentialAccelVar; }
    void setTangentialAccelVar(float v) { m_tangentialAccelVar = v; }
    // Each particle turned to its direction of travel (in place of its spin).
    bool getRotationIsDir() const { return m_rotationIsDir; }
    void setRotationIsDir(bool on) { m_rotationIsDir = on; }

    // Radius mode.
    float getStartRadius() const { return m_startRadius; }
    void setStartRadius(float v) { m_startRadius = v; }
    float getStartRadiusVar() const { return m_startRadiusVar; }
    void setStartRadiusVar(float v) { m_startRadiusVar = v; }
    float getEndRadius() const { return m_endRadius; }
    void setEndRadius(float v) { m_endRadius = v; }
    float getEndRadiusVar() const { return m_endRadiusVar; }
    void setEndRadiusVar(float v) { m_endRadiusVar = v; }
    // Degrees per second.
    float getRotatePerSecond() const { return m_rotatePerSecond; }
    void setRotatePerSecond(float v) { m_rotatePerSecond = v; }
    float getRotatePerSecondVar() const { return m_rotatePerSecondVar; }
    void setRotatePerSecondVar(float v) { m_rotatePerSecondVar = v; }

    float getLife() const { return m_life; }
    void setLife(float v) { m_life = v; }
    float getLifeVar() const { return m_lifeVar; }
    void setLifeVar(float v) { m_lifeVar = v; }
    // Particles per second.
    float getEmissionRate() const { return m_emissionRate; }
    void setEmissionRate(float v) { m_emissionRate = v; }

    // Animated texture: frameNum frames in a grid of frameWNum columns and frameHNum
    // rows (row by row from the top-left), each shown frameTime seconds from the
    // particle's birth, looping. 0 frames (or a grid without cells) is a still texture.
    int getFrameNum() const { return m_frameNum; }
    void setFrameNum(int n) { m_frameNum = n; }
    float getFrameTime() const { return m_frameTime; }
    void setFrameTime(float t) { m_frameTime = t; }
    int getFrameWNum() const { return m_frameWNum; }
    void setFrameWNum(int n) { m_frameWNum = n; }
    int getFrameHNum() const { return m_frameHNum; }
    void setFrameHNum(int n) { m_frameHNum = n; }

    struct Particle {
        Vec2 pos;       // relative to the emitter's world position at birth
        Vec2 startPos;  // the emitter's world position at birth
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0, age = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    const std::vector<Particle>& particles() const { return m_particles; }
    // The quads visit() would draw, in engine coordinates.
    std::vector<Quad> quads() const;

private:
    ParticleSystemQuad() = default;
    void addParticle();
    Vec2 emitterWorldPosition() const;

    std::vector<Particle> m_particles;
    IParticleSystemListener* m_listener = nullptr;
    ParticlePositionConvert m_convert = nullptr;
    Vec2 m_position, m_anchor{0.5f, 0.5f};
    Size m_contentSize;
    EngineObjectPtr<Texture> m_texture;
    std::string m_textureName, m_folder;

    int m_total = 0;
    bool m_active = true;
    bool m_stopNotified = false;
    float m_elapsed = 0, m_emitCounter = 0;

    float m_angle = 0, m_angleVar = 0, m_duration = kDurationInfinity;
    BlendFunc m_blend;
    Color4F m_startColor{1, 1, 1, 1}, m_startColorVar{0, 0, 0, 0}, m_endColor{1, 1, 1, 1}, m_endColorVar{0, 0, 0, 0};
    float m_startSize = 0, m_startSizeVar = 0, m_endSize = 0, m_endSizeVar = 0;
    Vec2 m_sourcePosition, m_posVar;
    float m_startSpin = 0, m_startSpinVar = 0, m_endSpin = 0, m_endSpinVar = 0;
    int m_mode = kGravity;
    Vec2 m_gravity;
    float m_speed = 0, m_speedVar = 0, m_radialAccel = 0, m_radialAccelVar = 0;
    float m_tangentialAccel = 0, m_tangentialAccelVar = 0;
    bool m_rotationIsDir = false;
    float m_startRadius = 0, m_startRadiusVar = 0, m_endRadius = 0, m_endRadiusVar = 0;
    float m_rotatePerSecond = 0, m_rotatePerSecondVar = 0;
    float m_life = 0, m_lifeVar = 0, m_emissionRate = 0;
    int m_frameNum = 0;
    float m_frameTime = 0;
    int m_frameWNum = 0, m_frameHNum = 0;
};

}  // namespace engine
