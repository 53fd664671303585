/*
 * Emits, moves and ages particles on the CPU and turns them into coloured, textured quads. An init
 * method or the fireworks preset fills in the emitter's settings; addParticle() then draws each
 * particle's values from them, turning start and end values into rates per second. The caller
 * drives update() once per step, which emits first and then moves, so a new particle is aged in
 * the step that created it. visit() builds quads from the current state without changing it. All
 * systems share one random generator, so the numbers one system draws depend on what the others
 * have drawn before.
 */
#include "Engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "Engine/Dictionary.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

float Radians(float degrees) { return degrees * kPi / 180.f; }

// xorshift32: small, fast and the same sequence on every platform.
uint32_t g_randomState = 0x2545F491u;

// The state must never be 0: shifts and xors of 0 give 0 again, and every later number would be 0
// too.
uint32_t NextRandom() {
    uint32_t x = g_randomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    g_randomState = x;
    return x;
}

// Uniform in [-1, 1].
float RandomMinus1To1() { return float(double(NextRandom()) / 4294967295.0 * 2.0 - 1.0); }

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Rounds to the nearest step instead of truncating: 0.5 gives 127.5 and so 128. Values outside 0
// to 1 are clamped first, so the cast cannot wrap.
uint8_t ToByte(float v) { return uint8_t(std::lround(Clamp01(v) * 255.f)); }

}  // namespace

// A seed of 0 would freeze the generator, so the default state takes its place.
void SeedParticleRandom(uint32_t seed) { g_randomState = seed ? seed : 0x2545F491u; }

ParticleSystemQuad* ParticleSystemQuad::create() { return createWithTotalParticles(1); }

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int count) {
    ParticleSystemQuad* p = new ParticleSystemQuad();
    if (!p->initWithTotalParticles(count)) {
        // A failed init gives up the object here, so the caller gets null and has nothing to
        // release.
        p->release();
        return nullptr;
    }
    p->autorelease();
    return p;
}

ParticleSystemQuad* ParticleSystemQuad::createWithDictionary(Dictionary* dict, Texture* texture) {
    ParticleSystemQuad* p = new ParticleSystemQuad();
    if (!p->initWithDictionary(dict, std::string(), texture)) {
        p->release();
        return nullptr;
    }
    p->autorelease();
    return p;
}

ParticleSystemQuad* ParticleSystemQuad::createFireworks() {
    ParticleSystemQuad* p = createWithTotalParticles(1500);
    if (!p) return nullptr;
    p->m_duration = kDurationInfinity;
    p->m_mode = kGravity;
    // With y up, sparks leave at about 180 units per second and lose 90 per second, so an average
    // one peaks after 2 seconds, 180 units up, and dies at 3.5 seconds while still falling.
    p->m_gravity = Vec2(0, -90);
    p->m_radialAccel = 0;
    p->m_radialAccelVar = 0;
    p->m_speed = 180;
    p->m_speedVar = 50;
    p->m_angle = 90;
    p->m_angleVar = 20;
    p->m_life = 3.5f;
    p->m_lifeVar = 1;
    // 1500 particles over 3.5 seconds is about 429 a second, which keeps the system near its full
    // count once the first sparks start to die.
    p->m_emissionRate = float(p->m_total) / p->m_life;
    p->m_startColor = Color4F(0.5f, 0.5f, 0.5f, 1);
    p->m_startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.1f);
    p->m_endColor = Color4F(0.1f, 0.1f, 0.1f, 0.2f);
    p->m_endColorVar = Color4F(0.1f, 0.1f, 0.1f, 0.2f);
    p->m_startSize = 8;
    p->m_startSizeVar = 2;
    p->m_endSize = kStartEqualToEnd;
    p->m_blend.src = GL_SRC_ALPHA;
    p->m_blend.dst = GL_ONE;
    return p;
}

ParticleSystemQuad::~ParticleSystemQuad() = default;

bool ParticleSystemQuad::initWithTotalParticles(int count) {
    // Refused before any member changes, so a failed call leaves an existing system as it was.
    if (count < 1) return false;
    m_total = count;
    m_particles.clear();
    m_particles.shrink_to_fit();  // grows with the live particles, not with the count a file names
    m_active = true;
    m_stopNotified = false;
    m_elapsed = 0;
    m_emitCounter = 0;
    return true;
}

bool ParticleSystemQuad::initWithDictionary(Dictionary* dict, const std::string& folder, Texture* texture) {
    if (!dict) return false;
    const Dictionary& d = *dict;
    // An absent maxParticles reads as 0 and fails here, before the other settings are touched.
    if (!initWithTotalParticles(d.getInt("maxParticles"))) return false;
    m_folder = folder;
    m_angle = d.getFloat("angle");
    m_angleVar = d.getFloat("angleVariance");
    m_duration = d.getFloat("duration");
    m_blend.src = GLenum(d.getInt("blendFuncSource", GL_ONE));
    m_blend.dst = GLenum(d.getInt("blendFuncDestination", GL_ONE_MINUS_SRC_ALPHA));
    auto color = [&d](const std::string& prefix) {
        return Color4F(d.getFloat(prefix + "Red"), d.getFloat(prefix + "Green"), d.getFloat(prefix + "Blue"),
                       d.getFloat(prefix + "Alpha"));
    };
    m_startColor = color("startColor");
    m_startColorVar = color("startColorVariance");
    m_endColor = color("finishColor");
    m_endColorVar = color("finishColorVariance");
    m_startSize = d.getFloat("startParticleSize");
    m_startSizeVar = d.getFloat("startParticleSizeVariance");
    m_endSize = d.getFloat("finishParticleSize");
    m_endSizeVar = d.getFloat("finishParticleSizeVariance");
    // The list's source position becomes the node's position; m_sourcePosition, the offset inside
    // the node, is not read from the list.
    m_position = Vec2(d.getFloat("sourcePositionx"), d.getFloat("sourcePositiony"));
    m_posVar = Vec2(d.getFloat("sourcePositionVariancex"), d.getFloat("sourcePositionVariancey"));
    m_startSpin = d.getFloat("rotationStart");
    m_startSpinVar = d.getFloat("rotationStartVariance");
    m_endSpin = d.getFloat("rotationEnd");
    m_endSpinVar = d.getFloat("rotationEndVariance");
    m_mode = d.getInt("emitterType");
    m_gravity = Vec2(d.getFloat("gravityx"), d.getFloat("gravityy"));
    m_speed = d.getFloat("speed");
    m_speedVar = d.getFloat("speedVariance");
    m_radialAccel = d.getFloat("radialAcceleration");
    m_radialAccelVar = d.getFloat("radialAccelVariance");
    m_tangentialAccel = d.getFloat("tangentialAcceleration");
    m_tangentialAccelVar = d.getFloat("tangentialAccelVariance");
    m_rotationIsDir = d.getBool("rotationIsDir");
    m_startRadius = d.getFloat("maxRadius");
    m_startRadiusVar = d.getFloat("maxRadiusVariance");
    m_endRadius = d.getFloat("minRadius");
    // No key is read for this variance, so it is cleared to keep a value set earlier from leaking
    // into the new settings.
    m_endRadiusVar = 0;
    m_rotatePerSecond = d.getFloat("rotatePerSecond");
    m_rotatePerSecondVar = d.getFloat("rotatePerSecondVariance");
    m_life = d.getFloat("particleLifespan");
    m_lifeVar = d.getFloat("particleLifespanVariance");
    // Without a positive life the rate is 0, which update() takes as no emission; this also avoids
    // the division by zero.
    m_emissionRate = m_life > 0 ? float(m_total) / m_life : 0;
    m_frameNum = d.getInt("frameNum");
    m_frameTime = d.getFloat("frameTime");
    m_frameWNum = d.getInt("frameWNum");
    m_frameHNum = d.getInt("frameHNum");
    const Dictionary* meta = d.getDictionary("metadata");
    // A name in the metadata dictionary wins over one at the top level.
    m_textureName = meta && meta->find("textureFileName") ? meta->getString("textureFileName")
                                                         : d.getString("textureFileName");
    setTexture(texture);
    return true;
}

void ParticleSystemQuad::setTexture(Texture* texture) { m_texture.Reset(texture); }

void ParticleSystemQuad::setTotalParticles(int count) {
    // Setting the same count again keeps the live particles. The emission rate is not recomputed
    // for a new count.
    if (count < 1 || count == m_total) return;
    m_total = count;
    m_particles.clear();
}

void ParticleSystemQuad::stopSystem() {
    // Clears the emission state only. The listener is told later, by the update() that finds no
    // particles left.
    m_active = false;
    m_elapsed = m_duration;
    m_emitCounter = 0;
}

void ParticleSystemQuad::resetSystem() {
    m_active = true;
    // Lets the listener be told again when this new run ends.
    m_stopNotified = false;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
}

// Finds the node's lower left corner and passes it through the convert function if there is one.
// At x 100, anchor 0.5 and width 40 the corner is at 80. The convert function takes whole numbers,
// so fractions are cut off before the call.
Vec2 ParticleSystemQuad::emitterWorldPosition() const {
    const Vec2 origin(m_position.x - m_anchor.x * m_contentSize.width,
                      m_position.y - m_anchor.y * m_contentSize.height);
    if (!m_convert) return origin;
    int x = 0, y = 0;
    m_convert(int(origin.x), int(origin.y), x, y);
    return Vec2(float(x), float(y));
}

void ParticleSystemQuad::addParticle() {
    Particle p;
    p.timeToLive = std::max(0.f, m_life + m_lifeVar * RandomMinus1To1());
    p.pos = Vec2(m_sourcePosition.x + m_posVar.x * RandomMinus1To1(),
                 m_sourcePosition.y + m_posVar.y * RandomMinus1To1());
    auto color = [](const Color4F& base, const Color4F& var) {
        // Named locals fix the order of the four draws; as constructor arguments they could be
        // evaluated in any order, and one seed could give different colours with different
        // compilers.
        const float r = Clamp01(base.r + var.r * RandomMinus1To1());
        const float g = Clamp01(base.g + var.g * RandomMinus1To1());
        const float b = Clamp01(base.b + var.b * RandomMinus1To1());
        const float a = Clamp01(base.a + var.a * RandomMinus1To1());
        return Color4F(r, g, b, a);
    };
    const Color4F start = color(m_startColor, m_startColorVar);
    const Color4F end = color(m_endColor, m_endColorVar);
    p.color = start;
    // A particle born with no life would divide by zero below. The 1 only keeps the rates finite,
    // since timeToLive stays 0 and the next ageing step removes the particle.
    const float ttl = p.timeToLive > 0 ? p.timeToLive : 1;
    // Change per second: red from 0.2 to 0.8 over 3 seconds gives 0.2.
    p.deltaColor = Color4F((end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                           (end.a - start.a) / ttl);
    p.size = std::max(0.f, m_startSize + m_startSizeVar * RandomMinus1To1());
    if (m_endSize == kStartEqualToEnd) {
        p.deltaSize = 0;
    } else {
        const float endSize = std::max(0.f, m_endSize + m_endSizeVar * RandomMinus1To1());
        p.deltaSize = (endSize - p.size) / ttl;
    }
    p.rotation = m_startSpin + m_startSpinVar * RandomMinus1To1();
    const float endSpin = m_endSpin + m_endSpinVar * RandomMinus1To1();
    p.deltaRotation = (endSpin - p.rotation) / ttl;
    p.startPos = emitterWorldPosition();
    const float a = Radians(m_angle + m_angleVar * RandomMinus1To1());
    if (m_mode == kRadius) {
        const float startRadius = m_startRadius + m_startRadiusVar * RandomMinus1To1();
        const float endRadius = m_endRadius + m_endRadiusVar * RandomMinus1To1();
        p.radius = startRadius;
        // The test is on the setting, not on the drawn endRadius, which the variance could have
        // moved off the marker value.
        p.deltaRadius = m_endRadius == kStartEqualToEnd ? 0 : (endRadius - startRadius) / ttl;
        p.angle = a;
        // Despite its name the field holds radians per second, because update() adds it straight
        // to p.angle, also in radians.
        p.degreesPerSecond = Radians(m_rotatePerSecond + m_rotatePerSecondVar * RandomMinus1To1());
    } else {
        const float speed = m_speed + m_speedVar * RandomMinus1To1();
        p.dir = Vec2(std::cos(a) * speed, std::sin(a) * speed);
        p.radialAccel = m_radialAccel + m_radialAccelVar * RandomMinus1To1();
        p.tangentialAccel = m_tangentialAccel + m_tangentialAccelVar * RandomMinus1To1();
        // atan2 counts counter-clockwise while rotation is clockwise degrees, hence the minus: a
        // particle flying straight up gets -90.
        if (m_rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) * 180.f / kPi;
    }
    m_particles.push_back(p);
}

void ParticleSystemQuad::update(float dt) {
    // Written as a negated test so that NaN is refused along with negative steps; a step of 0
    // passes.
    if (!(dt >= 0)) return;
    if (m_active && m_emissionRate > 0) {
        // Seconds per particle. At 429 a second this is about 0.00233, so a step of 1/60 second
        // emits 7 particles and carries the remaining 0.0003 into the next step.
        const float rate = 1.f / m_emissionRate;
        if (int(m_particles.size()) < m_total) m_emitCounter += dt;
        while (int(m_particles.size()) < m_total && m_emitCounter > rate) {
            addParticle();
            m_emitCounter -= rate;
        }
        // Time spent at the full count is not saved up, otherwise a burst would follow as soon as
        // places became free.
        if (int(m_particles.size()) >= m_total) m_emitCounter = 0;
    }
    if (m_active) {
        m_elapsed += dt;
        // Checked after emission, so the step that passes the end of the duration still emits.
        if (m_duration != kDurationInfinity && m_duration < m_elapsed) stopSystem();
    }

    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which makes removal cheap but does not keep the
            // order. The index stays put so that the moved particle is handled in this same step.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        p.age += dt;
        if (m_mode == kRadius) {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is rebuilt from angle and radius in each step, so the one addParticle()
            // chose has no effect in this mode. The minus signs put angle 0 to the left of the
            // centre.
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        } else {
            Vec2 radial;
            const float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            // At the centre itself there is no direction outwards, and dividing by the zero length
            // would give NaN.
            if (len > 0) radial = Vec2(p.pos.x / len, p.pos.y / len);
            // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
            const Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            radial = Vec2(radial.x * p.radialAccel, radial.y * p.radialAccel);
            p.dir.x += (radial.x + tangential.x + m_gravity.x) * dt;
            p.dir.y += (radial.y + tangential.y + m_gravity.y) * dt;
            p.pos.x += p.dir.x * dt;
            p.pos.y += p.dir.y * dt;
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        // A long step can overshoot the end size, and a negative size would turn the quad inside
        // out. Colours may overshoot here because quads() clamps them.
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        if (m_mode != kRadius && m_rotationIsDir)
            p.rotation = -std::atan2(p.dir.y, p.dir.x) * 180.f / kPi;
        else
            p.rotation += p.deltaRotation * dt;
        ++i;
    }

    if (!m_active && m_particles.empty() && !m_stopNotified) {
        // Set before the call because the listener may call resetSystem(), which clears the flag;
        // setting it afterwards would undo that and silence the next run.
        m_stopNotified = true;
        if (m_listener) m_listener->onParticleSystemStop();
    }
}

std::vector<Quad> ParticleSystemQuad::quads() const {
    std::vector<Quad> out;
    out.reserve(m_particles.size());
    const Vec2 origin(m_position.x - m_anchor.x * m_contentSize.width,
                      m_position.y - m_anchor.y * m_contentSize.height);
    const Vec2 world = emitterWorldPosition();

    // The texture area in use, and the frame grid when it is animated.
    float u1 = 1, v1 = 1;
    const Texture* t = m_texture.Get();
    if (t && t->pixelsWide() > 0 && t->pixelsHigh() > 0 && t->contentSize().width > 0) {
        // The image may fill only part of its texture: 100 used pixels in a width of 128 give
        // 0.78125, which keeps the padding out of the quads.
        u1 = std::min(1.f, t->contentSize().width / float(t->pixelsWide()));
        v1 = std::min(1.f, t->contentSize().height / float(t->pixelsHigh()));
    }
    const bool animated = m_frameNum > 0 && m_frameWNum > 0 && m_frameHNum > 0;
    const int cells = animated ? m_frameWNum * m_frameHNum : 1;

    for (const Particle& p : m_particles) {
        float l = 0, r = u1, top = 0, bottom = v1;
        if (animated) {
            int frame = m_frameTime > 0 ? int(p.age / m_frameTime) % m_frameNum : 0;
            // Wraps again in case the list names more frames than the grid has cells. With 4
            // columns, frame 5 lands in column 1 of row 1.
            frame %= cells;
            const int col = frame % m_frameWNum, row = frame / m_frameWNum;
            const float cw = u1 / float(m_frameWNum), ch = v1 / float(m_frameHNum);
            l = cw * float(col);
            r = l + cw;
            top = ch * float(row);
            bottom = top + ch;
        }
        // Taking off the emitter's movement since birth leaves the particle where it was emitted.
        // Born at 100 with an offset of 10, it stays at 110 when the emitter moves to 130: 130 +
        // 10 - 30.
        const float cx = origin.x + p.pos.x - (world.x - p.startPos.x);
        const float cy = origin.y + p.pos.y - (world.y - p.startPos.y);
        const float h = p.size / 2;
        const float a = -Radians(p.rotation);
        const float c = std::cos(a), s = std::sin(a);
        auto corner = [&](float x, float y, float u, float v) {
            QuadVertex q;
            q.x = cx + x * c - y * s;
            q.y = cy + x * s + y * c;
            q.u = u;
            q.v = v;
            const float alpha = Clamp01(p.color.a);
            // Colours are multiplied by alpha here, and visit() picks the blend factor to match;
            // change the two together.
            q.r = ToByte(p.color.r * alpha);
            q.g = ToByte(p.color.g * alpha);
            q.b = ToByte(p.color.b * alpha);
            q.a = ToByte(alpha);
            return q;
        };
        Quad quad;
        // v runs downwards in the texture while y runs up, so the lower corners take the larger v.
        quad.bl = corner(-h, -h, l, bottom);
        quad.br = corner(h, -h, r, bottom);
        quad.tl = corner(-h, h, l, top);
        quad.tr = corner(h, h, r, top);
        out.push_back(quad);
    }
    return out;
}

void ParticleSystemQuad::visit() {
    if (m_particles.empty()) return;
    const std::vector<Quad> q = quads();
    QuadState state;
    state.texture = m_texture.Get();
    // The shader answers premultiplied colours: a source factor of the source alpha is
    // already applied.
    state.blendSrc = m_blend.src == GL_SRC_ALPHA ? GL_ONE : m_blend.src;
    state.blendDst = m_blend.dst;
    DrawQuads(state, q.data(), int(q.size()));
}

}  // namespace engine
