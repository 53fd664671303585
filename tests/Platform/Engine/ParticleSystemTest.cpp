// The quad particle system: property-list keys, emission, motion in both modes, the
// animated texture grid, the stop report, free particles and the seeded generator.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Dictionary.h"
#include "Engine/ParticleSystem.h"
#include "Platform/GlTestSupport.h"

using namespace engine;

namespace {

// A still system: every variance 0, one particle per 0.1 s (10 live at most), 1 s life.
EngineObjectPtr<Dictionary> PlainDict() {
    // The base for most tests, which override single keys before creating a system. The returned
    // holder keeps the dictionary alive while they do so.
    EngineObjectPtr<Dictionary> d = Dictionary::create();
    // The emission rate is the particle count over the life: 10 / 1 s gives one particle per 0.1
    // s.
    d->set("maxParticles", PlistValue::fromInteger(10));
    d->set("particleLifespan", PlistValue::fromReal(1));
    // A duration of -1 means endless: emission goes on until stopSystem().
    d->set("duration", PlistValue::fromReal(-1));
    d->set("startParticleSize", PlistValue::fromReal(8));
    d->set("finishParticleSize", PlistValue::fromReal(8));
    // Green and blue are left out and the drawing test expects pure red, so absent colour
    // components count as 0.
    for (const char* c : {"startColorRed", "startColorAlpha", "finishColorRed", "finishColorAlpha"})
        d->set(c, PlistValue::fromReal(1));
    return d;
}

// Declared first in each test, so it is destroyed last, after the holders and listeners of that
// test. The systems come back as raw pointers that the tests use without releasing them.
struct Scoped {
    AutoreleaseScope scope;
};

TEST(ParticleSystem, DictionaryKeysReachTheirParameters) {
    Scoped s;
    // One row ties a key to the getter that must return its value. Integers and enums are cast to
    // float so that one comparison serves the whole table.
    struct Key {
        const char* key;
        double value;
        std::function<float(const ParticleSystemQuad&)> get;
    };
    using P = const ParticleSystemQuad&;
    // Neighbouring keys carry different values, so two crossed parameters do not pass. The list
    // selects mode 1 (radius) and yet expects gravity, speed and acceleration back too: the keys
    // of both modes are read whatever the mode. Note the naming: maxRadius is the start radius and
    // minRadius the end radius.
    const std::vector<Key> keys = {
        {"maxParticles", 77, [](P p) { return float(p.getTotalParticles()); }},
        {"angle", 1.5, [](P p) { return p.getAngle(); }},
        {"angleVariance", 2.5, [](P p) { return p.getAngleVar(); }},
        {"duration", 3.5, [](P p) { return p.getDuration(); }},
        {"blendFuncSource", 770, [](P p) { return float(p.getBlendFunc().src); }},
        {"blendFuncDestination", 1, [](P p) { return float(p.getBlendFunc().dst); }},
        {"startColorRed", 0.1, [](P p) { return p.getStartColor().r; }},
        {"startColorGreen", 0.2, [](P p) { return p.getStartColor().g; }},
        {"startColorBlue", 0.3, [](P p) { return p.getStartColor().b; }},
        {"startColorAlpha", 0.4, [](P p) { return p.getStartColor().a; }},
        {"startColorVarianceRed", 0.11, [](P p) { return p.getStartColorVar().r; }},
        {"startColorVarianceAlpha", 0.41, [](P p) { return p.getStartColorVar().a; }},
        {"finishColorGreen", 0.6, [](P p) { return p.getEndColor().g; }},
        {"finishColorVarianceBlue", 0.7, [](P p) { return p.getEndColorVar().b; }},
        {"startParticleSize", 9, [](P p) { return p.getStartSize(); }},
        {"startParticleSizeVariance", 10, [](P p) { return p.getStartSizeVar(); }},
        {"finishParticleSize", 11, [](P p) { return p.getEndSize(); }},
        {"finishParticleSizeVariance", 12, [](P p) { return p.getEndSizeVar(); }},
        {"sourcePositionx", 13, [](P p) { return p.getPosition().x; }},
        {"sourcePositiony", 14, [](P p) { return p.getPosition().y; }},
        {"sourcePositionVariancex", 15, [](P p) { return p.getPosVar().x; }},
        {"sourcePositionVariancey", 16, [](P p) { return p.getPosVar().y; }},
        {"rotationStart", 17, [](P p) { return p.getStartSpin(); }},
        {"rotationStartVariance", 18, [](P p) { return p.getStartSpinVar(); }},
        {"rotationEnd", 19, [](P p) { return p.getEndSpin(); }},
        {"rotationEndVariance", 20, [](P p) { return p.getEndSpinVar(); }},
        {"emitterType", 1, [](P p) { return float(p.getEmitterMode()); }},
        {"gravityx", 21, [](P p) { return p.getGravity().x; }},
        {"gravityy", -22, [](P p) { return p.getGravity().y; }},
        {"speed", 23, [](P p) { return p.getSpeed(); }},
        {"speedVariance", 24, [](P p) { return p.getSpeedVar(); }},
        {"radialAcceleration", 25, [](P p) { return p.getRadialAccel(); }},
        {"radialAccelVariance", 26, [](P p) { return p.getRadialAccelVar(); }},
        {"tangentialAcceleration", 27, [](P p) { return p.getTangentialAccel(); }},
        {"tangentialAccelVariance", 28, [](P p) { return p.getTangentialAccelVar(); }},
        {"maxRadius", 29, [](P p) { return p.getStartRadius(); }},
        {"maxRadiusVariance", 30, [](P p) { return p.getStartRadiusVar(); }},
        {"minRadius", 31, [](P p) { return p.getEndRadius(); }},
        {"rotatePerSecond", 32, [](P p) { return p.getRotatePerSecond(); }},
        {"rotatePerSecondVariance", 33, [](P p) { return p.getRotatePerSecondVar(); }},
        {"particleLifespan", 2, [](P p) { return p.getLife(); }},
        {"particleLifespanVariance", 0.5, [](P p) { return p.getLifeVar(); }},
        {"frameNum", 6, [](P p) { return float(p.getFrameNum()); }},
        {"frameTime", 0.25, [](P p) { return p.getFrameTime(); }},
        {"frameWNum", 3, [](P p) { return float(p.getFrameWNum()); }},
        {"frameHNum", 2, [](P p) { return float(p.getFrameHNum()); }},
    };
    EngineObjectPtr<Dictionary> d = Dictionary::create();
    // Every number goes in as a real, so the integer parameters must convert: maxParticles as 77.0
    // gives 77.
    for (const Key& k : keys) d->set(k.key, PlistValue::fromReal(k.value));
    d->set("rotationIsDir", PlistValue::fromBool(true));
    d->set("textureFileName", PlistValue::fromString("spark.png"));
    // Created without a texture; the name from the list is kept all the same, as checked below.
    ParticleSystemQuad* p = ParticleSystemQuad::createWithDictionary(d.Get(), nullptr);
    ASSERT_NE(p, nullptr);
    for (const Key& k : keys) EXPECT_FLOAT_EQ(k.get(*p), float(k.value)) << k.key;
    EXPECT_TRUE(p->getRotationIsDir());
    EXPECT_EQ(p->getTextureName(), "spark.png");
    EXPECT_FLOAT_EQ(p->getEmissionRate(), 77 / 2.f);  // particle count over life
    EXPECT_FLOAT_EQ(p->getEndRadiusVar(), 0);         // not read from the list

    // A "metadata" dictionary names the texture in place of the top level.
    EngineObjectPtr<Dictionary> meta = Dictionary::create();
    meta->set("textureFileName", PlistValue::fromString("meta.png"));
    // The top level still says "spark.png", so this checks precedence and not just a fallback.
    d->set("metadata", PlistValue::of(meta.Get()));
    EXPECT_EQ(ParticleSystemQuad::createWithDictionary(d.Get(), nullptr)->getTextureName(), "meta.png");

    // Absent blend keys keep the premultiplied default; no particles: no system.
    ParticleSystemQuad* plain = ParticleSystemQuad::createWithDictionary(PlainDict().Get(), nullptr);
    EXPECT_EQ(plain->getBlendFunc().src, GLenum(GL_ONE));
    EXPECT_EQ(plain->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
    // An empty dictionary has no maxParticles, hence a particle count of 0. A null dictionary
    // gives the same result.
    EXPECT_EQ(ParticleSystemQuad::createWithDictionary(Dictionary::create().Get(), nullptr), nullptr);
    EXPECT_EQ(ParticleSystemQuad::createWithDictionary(nullptr, nullptr), nullptr);
}

TEST(ParticleSystem, EmitsAtItsRateUpToItsCount) {
    Scoped s;
    ParticleSystemQuad* p = ParticleSystemQuad::createWithDictionary(PlainDict().Get(), nullptr);
    // 0.35 s at 0.1 s per particle makes three whole particles; the rest of 0.05 s is not enough
    // for a fourth.
    p->update(0.35f);
    EXPECT_EQ(p->getParticleCount(), 3);
    // Every particle emitted in an advance has aged by that advance.
    for (const auto& q : p->particles()) EXPECT_FLOAT_EQ(q.age, 0.35f);
    // Changing the life after creation does not recompute the rate. At 10 / 100 = 0.1 per second
    // the 3.9 s below would not yield even one particle, while at 10 per second they are worth 39
    // and run into the cap.
    p->setLife(100);  // the rate stays
    for (int i = 0; i < 30; ++i) p->update(0.13f);
    EXPECT_EQ(p->getParticleCount(), 10);  // the cap
    p->stopSystem();
    // The survivors have a life of 100 s and are at most about 4 s old, so after 50 s more none is
    // due to die, and the stopped system adds none.
    p->update(50);
    EXPECT_EQ(p->getParticleCount(), 10);
    // 110 s since the stop is beyond the life of 100 s, so one advance clears them all.
    p->update(60);
    EXPECT_EQ(p->getParticleCount(), 0);
}

class StopCounter : public IParticleSystemListener {
public:
    void onParticleSystemStop() override {
        ++stops;
        // Taken inside the callback, because it shows whether the last particle is already gone at
        // the time of the report. Without a system it stays -1.
        countAtStop = system ? system->getParticleCount() : -1;
    }
    int stops = 0;
    int countAtStop = -1;
    // Optional and borrowed; needed only where countAtStop is checked.
    ParticleSystemQuad* system = nullptr;
};

TEST(ParticleSystem, StopIsReportedOnceWhenAFinishedSystemLosesItsLastParticle) {
    Scoped s;
    EngineObjectPtr<Dictionary> d = PlainDict();
    // Short enough that emission ends while the particles, with 1 s of life, are still there. This
    // separates the end of emission from the stop report.
    d->set("duration", PlistValue::fromReal(0.25));
    ParticleSystemQuad* p = ParticleSystemQuad::createWithDictionary(d.Get(), nullptr);
    StopCounter listener;
    listener.system = p;
    p->setListener(&listener);
    p->update(0.12f);  // one particle
    // The total is 0.27 s against a duration of 0.25 s. The particles are now 0.27 s and 0.15 s
    // old.
    p->update(0.15f);  // past the duration: finished, two particles still alive
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getParticleCount(), 2);
    EXPECT_EQ(listener.stops, 0);
    // The ages become 1.07 s and 0.95 s, so only the first has passed its life of 1 s.
    p->update(0.8f);
    EXPECT_EQ(listener.stops, 0);  // the second lives on
    // The second reaches 1.25 s and goes. The count seen by the listener is 0, so the report comes
    // after the removal.
    p->update(0.3f);
    EXPECT_EQ(listener.stops, 1);
    EXPECT_EQ(listener.countAtStop, 0);
    // An advance of a finished, empty system must not report again.
    p->update(0.3f);
    EXPECT_EQ(listener.stops, 1);

    // A restart arms the report again; an endless system reports only once stopped.
    d->set("duration", PlistValue::fromReal(-1));
    ParticleSystemQuad* endless = ParticleSystemQuad::createWithDictionary(d.Get(), nullptr);
    StopCounter second;
    endless->setListener(&second);
    // 5 s, five times the particle life: particles die all along, but deaths alone are no stop.
    for (int i = 0; i < 50; ++i) endless->update(0.1f);
    EXPECT_EQ(second.stops, 0);
    endless->stopSystem();
    // 2 s outlasts the life of 1 s, so this single advance removes everything that was alive at
    // the stop.
    endless->update(2);
    EXPECT_EQ(second.stops, 1);
    endless->resetSystem();
    // Emits one particle, so the restarted system has a last one to lose.
    endless->update(0.15f);
    endless->stopSystem();
    endless->update(2);
    EXPECT_EQ(second.stops, 2);
}

TEST(ParticleSystem, GravityAndRadiusModesMoveParticles) {
    Scoped s;
    EngineObjectPtr<Dictionary> d = PlainDict();
    d->set("speed", PlistValue::fromReal(100));
    d->set("angle", PlistValue::fromReal(90));  // straight up
    d->set("gravityx", PlistValue::fromReal(50));
    ParticleSystemQuad* g = ParticleSystemQuad::createWithDictionary(d.Get(), nullptr);
    // Emits exactly one particle, which also moves by this first step of 0.15 s.
    g->update(0.15f);
    ASSERT_EQ(g->getParticleCount(), 1);
    g->update(0.1f);
    // A second particle is due by 0.25 s, but index 0 is still the one from the first advance.
    const auto& q = g->particles()[0];
    // After 0.25 s: speed and gravity integrated step by step.
    EXPECT_NEAR(q.pos.y, 100 * 0.25f, 0.01f);
    // Gravity changes the velocity before the position moves. Step one: velocity 50 * 0.15 = 7.5,
    // x = 7.5 * 0.15 = 1.125. Step two: velocity 12.5, x = 1.125 + 1.25 = 2.375. The exact
    // parabola would give 1.5625, far outside the tolerance, so the order of the two operations
    // matters.
    EXPECT_NEAR(q.pos.x, 50 * (0.15f * 0.15f + (0.15f + 0.1f) * 0.1f), 0.01f);

    // Speed and gravity stay in the dictionary, yet in this mode the particle lies exactly on its
    // radius, so they have no effect.
    d->set("emitterType", PlistValue::fromInteger(1));
    // From 40 to 0 over a life of 1 s the radius shrinks by 40 per second: at age 0.5 s it is 20.
    d->set("maxRadius", PlistValue::fromReal(40));
    d->set("minRadius", PlistValue::fromReal(0));
    d->set("rotatePerSecond", PlistValue::fromReal(90));
    d->set("angle", PlistValue::fromReal(0));
    ParticleSystemQuad* r = ParticleSystemQuad::createWithDictionary(d.Get(), nullptr);
    r->update(0.15f);
    r->update(0.35f);  // half its life: radius 20, turned by 45 degrees
    const auto& c = r->particles()[0];
    EXPECT_NEAR(c.radius, 20, 0.01f);
    EXPECT_NEAR(std::hypot(c.pos.x, c.pos.y), 20, 0.01f);
    // The minus sign is part of the rule: with an angle near 0 the particle lies on the negative x
    // side of the emitter.
    EXPECT_NEAR(c.pos.x, -20 * std::cos(3.14159265f / 4), 0.01f);
}

TEST(ParticleSystem, AnimatedTextureShowsTheFrameOfTheParticlesAge) {
    Scoped s;
    EngineObjectPtr<Dictionary> d = PlainDict();
    // Three frames in a grid of 2 x 2 cells, so the fourth cell is never shown. Cells are counted
    // row by row from the top left, and each spans 0.5 of the texture both ways.
    d->set("frameNum", PlistValue::fromInteger(3));
    d->set("frameTime", PlistValue::fromReal(0.1));
    d->set("frameWNum", PlistValue::fromInteger(2));
    d->set("frameHNum", PlistValue::fromInteger(2));
    ParticleSystemQuad* p = ParticleSystemQuad::createWithDictionary(d.Get(), nullptr);
    struct Step {
        float dt;
        float u0, v0;  // top-left of the expected cell
    } steps[] = {
        {0.15f, 0.5f, 0},    // age 0.15: frame 1, right column, top row
        {0.1f, 0, 0.5f},     // age 0.25: frame 2, left column, bottom row
        {0.1f, 0, 0},        // age 0.35: frame 3 wraps to 0
    };
    // The steps add up to the ages given in the table. These lie in the middle of a 0.1 s frame,
    // away from the borders where rounding could pick the neighbour.
    for (const Step& st : steps) {
        p->update(st.dt);
        const std::vector<Quad> q = p->quads();
        ASSERT_FALSE(q.empty());
        // Index 0 is the oldest particle, the only one whose age equals the sum of the steps;
        // later ones show other frames.
        EXPECT_FLOAT_EQ(q[0].tl.u, st.u0);
        EXPECT_FLOAT_EQ(q[0].tl.v, st.v0);
        EXPECT_FLOAT_EQ(q[0].br.u, st.u0 + 0.5f);
        EXPECT_FLOAT_EQ(q[0].br.v, st.v0 + 0.5f);
    }
    // A grid without cells is a still texture.
    p->setFrameWNum(0);
    EXPECT_FLOAT_EQ(p->quads()[0].br.u, 1);
}

TEST(ParticleSystem, RotationFollowsTheDirectionWhenAsked) {
    Scoped s;
    EngineObjectPtr<Dictionary> d = PlainDict();
    d->set("speed", PlistValue::fromReal(100));
    d->set("angle", PlistValue::fromReal(90));
    // The start spin of 10 must not show while the direction decides: the result is -90, not -80
    // or 10. Equal start and end values make the spin per second zero.
    d->set("rotationStart", PlistValue::fromReal(10));
    d->set("rotationEnd", PlistValue::fromReal(10));
    d->set("rotationIsDir", PlistValue::fromBool(true));
    ParticleSystemQuad* p = ParticleSystemQuad::createWithDictionary(d.Get(), nullptr);
    p->update(0.15f);
    EXPECT_NEAR(p->particles()[0].rotation, -90, 0.01f);  // moving up: a quarter turn anticlockwise
    // Takes effect from the next update and does not reset the particle to its start spin of 10.
    p->setRotationIsDir(false);
    p->update(0.1f);
    EXPECT_NEAR(p->particles()[0].rotation, -90, 0.01f);  // spin, now from where it was: delta 0
}

// Counts over the whole run and is never reset, so tests can only ask whether it has grown.
int g_convertCalls = 0;
// Stands for a parent transform: doubling x makes the world position move twice as far as the
// node, so the two cannot be mistaken for each other.
void ShiftWorld(int x, int y, int& ox, int& oy) {
    ++g_convertCalls;
    ox = x * 2;
    oy = y;
}

TEST(ParticleSystem, FreeParticlesStayWhereTheyWereEmitted) {
    Scoped s;
    ParticleSystemQuad* p = ParticleSystemQuad::createWithDictionary(PlainDict().Get(), nullptr);
    p->setPosition(10, 10);
    p->update(0.15f);
    // The quads are asked for again at each call, so the centre reflects a new emitter position
    // without an update in between. Averaging opposite corners cancels the particle size: corners
    // at 6 and 14 give 10.
    auto centre = [p]() {
        const Quad q = p->quads()[0];
        return Vec2((q.bl.x + q.tr.x) / 2, (q.bl.y + q.tr.y) / 2);
    };
    EXPECT_EQ(centre(), Vec2(10, 10));
    p->setPosition(30, 50);  // the emitter moves on; the particle stays
    EXPECT_EQ(centre(), Vec2(10, 10));

    // With a conversion, the emitter's world position comes from it.
    ParticleSystemQuad* c = ParticleSystemQuad::createWithDictionary(PlainDict().Get(), nullptr);
    // Set before the first update, so the emission is recorded in converted coordinates: node x 10
    // is world x 20.
    c->setConvertFunc(&ShiftWorld);
    c->setPosition(10, 10);
    c->update(0.15f);
    EXPECT_GT(g_convertCalls, 0);
    c->setPosition(20, 10);  // the world moved by 20 while the node moved by 10
    const Quad q = c->quads()[0];
    // The quad is placed at the node position less the distance the world position has moved since
    // emission: 20 - (40 - 20) = 0. Using the node's own movement instead would give 20 - (20 -
    // 10) = 10.
    EXPECT_FLOAT_EQ((q.bl.x + q.tr.x) / 2, 20 - (40 - 20));
}

TEST(ParticleSystem, SeededGeneratorRepeatsItsParticles) {
    Scoped s;
    EngineObjectPtr<Dictionary> d = PlainDict();
    d->set("angleVariance", PlistValue::fromReal(180));
    d->set("speed", PlistValue::fromReal(50));
    d->set("speedVariance", PlistValue::fromReal(20));
    d->set("startParticleSizeVariance", PlistValue::fromReal(4));
    // Seeds again on every run, because the generator is shared by all systems and goes on from
    // wherever the last one left it.
    auto run = [&d](uint32_t seed) {
        SeedParticleRandom(seed);
        ParticleSystemQuad* p = ParticleSystemQuad::createWithDictionary(d.Get(), nullptr);
        for (int i = 0; i < 5; ++i) p->update(0.1f);
        std::vector<float> out;
        // Position and size depend on the random angle, speed and size, so together they show the
        // drawn numbers.
        for (const auto& q : p->particles()) {
            out.push_back(q.pos.x);
            out.push_back(q.pos.y);
            out.push_back(q.size);
        }
        return out;
    };
    // Exact float comparison is right here: the same seed and the same steps repeat the same
    // arithmetic.
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST(ParticleSystem, FireworksIsAnEndlessFountain) {
    Scoped s;
    ParticleSystemQuad* f = ParticleSystemQuad::createFireworks();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getDuration(), ParticleSystemQuad::kDurationInfinity);
    EXPECT_LT(f->getGravity().y, 0);
    EXPECT_GT(f->getTotalParticles(), 0);
    // 2 s in small steps, so that the count can build up and a limited duration would have a
    // chance to end.
    for (int i = 0; i < 20; ++i) f->update(0.1f);
    EXPECT_TRUE(f->isActive());
    EXPECT_GT(f->getParticleCount(), 100);
}

class ParticleDraw : public gltest::GlTest {};

// Draws with a real GL context and compares single pixels with the positions that quads() reports.
TEST_F(ParticleDraw, SeededParticlesDrawWhereTheirQuadsAre) {
    // A white 4x4 texture, red particles of 6 pixels scattered by a seeded variance.
    Texture* white = gltest::SolidTexture(4, 4, gltest::kWhite);
    EngineObjectPtr<Dictionary> d = PlainDict();
    d->set("maxParticles", PlistValue::fromInteger(4));
    d->set("particleLifespan", PlistValue::fromReal(10));
    d->set("startParticleSize", PlistValue::fromReal(6));
    d->set("finishParticleSize", PlistValue::fromReal(6));
    d->set("sourcePositionVariancex", PlistValue::fromReal(20));
    d->set("sourcePositionVariancey", PlistValue::fromReal(20));
    SeedParticleRandom(12345);
    ParticleSystemQuad* p = ParticleSystemQuad::createWithDictionary(d.Get(), white);
    // The rate from the dictionary is 4 / 10 = 0.4 per second and would emit nothing in 0.5 s. At
    // 100 per second all four appear in one update.
    p->setEmissionRate(100);
    p->setPosition(32, 32);
    p->update(0.5f);
    ASSERT_EQ(p->getParticleCount(), 4);
    p->visit();
    for (const Quad& q : p->quads()) {
        // Cutting to whole pixels moves the point by less than one, well inside a particle that
        // reaches 3 pixels from its centre.
        const int cx = int((q.bl.x + q.tr.x) / 2), cy = int((q.bl.y + q.tr.y) / 2);
        EXPECT_PIXEL("particle centre", cx, cy, gltest::kRed);
    }
    EXPECT_PIXEL("corner far from the scatter", 1, 62, gltest::kBlack);

    // Additive blending (source alpha, one) adds half-transparent particles up.
    Reread();
    // The dictionary is reused, so size 6 and life 10 still hold. With the variances back at 0
    // both particles cover the same pixels.
    d->set("maxParticles", PlistValue::fromInteger(2));
    d->set("sourcePositionVariancex", PlistValue::fromReal(0));
    d->set("sourcePositionVariancey", PlistValue::fromReal(0));
    d->set("startColorAlpha", PlistValue::fromReal(0.5));
    // Equal to the start alpha, so it does not fade during the 0.5 s before drawing.
    d->set("finishColorAlpha", PlistValue::fromReal(0.5));
    d->set("blendFuncSource", PlistValue::fromInteger(GL_SRC_ALPHA));
    d->set("blendFuncDestination", PlistValue::fromInteger(GL_ONE));
    ParticleSystemQuad* add = ParticleSystemQuad::createWithDictionary(d.Get(), white);
    add->setEmissionRate(100);
    add->setPosition(8, 8);
    add->update(0.5f);
    ASSERT_EQ(add->getParticleCount(), 2);
    add->visit();
    // Each particle adds red * 0.5; the two sum to full red, while a single one would leave about
    // half.
    EXPECT_PIXEL("two halves added", 8, 8, gltest::Rgba{255, 0, 0, 255});
}

}  // namespace
