// Magic objects on the stepped clock: frame phases per loop count, the shake frame,
// follow-ups and the listener, particle-only effects, owners, falling and transport magic.
#include "MagicTestSupport.h"

#include "Display/DisplayMgr.h"
#include "particle/AniParticle.h"

using namespace magictest;

namespace {

// These tests build a magic from a configuration row, start or show it, step the clock and check
// frames, map calls and listener events. Showing a magic begins its frames, each interval moves it
// on, and its end reaches the listener and the map double, whose records most checks read. Rows
// are set up before the magic is made, though some fields are changed later to show that a living
// magic still reads its row. An extra 10 ms after showing lets the frame timer take its first
// slot, so that each further 100 ms is one frame.
class MagicObjectTest : public MagicTest {
protected:
    // Frames seen after each interval until the magic ends ("end") or `steps` run out.
    std::vector<std::string> Frames(const boost::shared_ptr<MagicObject>& m, RecordingListener& l, int steps) {
        std::vector<std::string> seen;
        // Any event counts as the end, so the listener must be fresh and the magic must have no
        // follow-ups that report earlier if "end" is to mean over.
        for (int k = 0; k < steps && l.events.empty(); ++k) {
            Run(100);
            seen.push_back(l.events.empty() ? std::to_string(m->GetCurrentFrame()) : "end");
        }
        return seen;
    }
};

TEST_F(MagicObjectTest, FramesRunThroughThePhasesPerLoopCount) {
    AddMagic("fire", 3).playCount = 1;
    const struct {
        // Zero takes the count from the row and a negative count repeats without end. After the
        // last pass the final frame is held for one more interval before the end is told, hence
        // the double "2": two loops of three frames give 1, 2, 0, 1, 2, 2, end.
        long loops;
        std::vector<std::string> frames;
    } cases[] = {
        {0, {"1", "2", "2", "end"}},  // the row's count (1)
        {1, {"1", "2", "2", "end"}},
        {2, {"1", "2", "0", "1", "2", "2", "end"}},
        {-1, {"1", "2", "0", "1", "2", "0", "1", "2", "0", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loops);
        boost::shared_ptr<MagicObject> m = Make("fire", c.loops);
        ASSERT_TRUE(m);
        RecordingListener listener;
        m->SetListener(&listener);
        Show(m);
        ASSERT_EQ(m->GetMagicState(), MS_BEGIN);
        EXPECT_EQ(m->GetCurrentFrame(), 0);
        Run(10);
        EXPECT_EQ(Frames(m, listener, 10), c.frames);
        // The fixture goes on holding the magic while the listener on the stack dies with this
        // round, so the magic is taken out of view first. The endless case would otherwise still
        // be playing.
        m->OnEnterViewport(false);
    }
}

TEST_F(MagicObjectTest, ShakesOnItsFrameOncePerPassAndNotInTheEndPhase) {
    MagicObjectConfig& row = AddMagic("quake", 3);
    row.shakeId = 7;
    // Frame 2 is also the last frame, which the end phase holds for another interval. It is
    // therefore on show in three intervals over two passes, yet only two shakes may be counted.
    row.shakeFrame = 2;
    boost::shared_ptr<MagicObject> m = Make("quake", 2);
    RecordingListener listener;
    m->SetListener(&listener);
    Show(m);
    Run(10);
    Frames(m, listener, 10);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"over quake"}));
    EXPECT_EQ(map.shakes, (std::vector<long>{7, 7}));
}

TEST_F(MagicObjectTest, EndStartsFollowUpsTellsTheListenerAndLeavesTheMap) {
    RecordingTrace& trace = host.trace;
    MagicObjectConfig& row = AddMagic("bolt", 1);
    // Two ids that can be made, with an empty one and two unknown ones between them: a failure
    // must not stop the ids after it.
    row.endEffects = {"spark", "", "404", "ice_nova", "smoke"};
    AddMagic("spark", 2);
    AddMagic("smoke", 2);
    boost::shared_ptr<MagicObject> m = Make("bolt", 1);
    RecordingListener listener;
    m->SetListener(&listener);
    ASSERT_TRUE(m->Start(XPoint(700, 300)));
    EXPECT_FALSE(m->Start(XPoint(700, 300)));  // once only
    const XPoint where = m->GetPreciseWorld();
    EXPECT_EQ(where, XPoint(700, 300));
    Show(m);
    Run(10);
    Frames(m, listener, 5);
    // Follow-ups are announced in row order and before the end of the magic itself, so a listener
    // can take them over while it still knows the old one.
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"follow spark after bolt", "follow smoke after bolt", "over bolt"}));
    EXPECT_TRUE(trace.Has(TL_ERROR, "fail to create magic 404"));
    EXPECT_TRUE(trace.Has(TL_ERROR, "fail to create magic ice_nova")) << "the id as written, not its number";
    ASSERT_EQ(map.added.size(), 3u);
    // Entry 0 is the bolt itself, placed by its own start. The two follow-ups appear exactly where
    // it ended.
    for (size_t k = 1; k < 3; ++k) EXPECT_EQ(map.added[k]->GetPreciseWorld(), where);
    ASSERT_EQ(map.removed.size(), 1u);
    // The map holds items by their base class, so the magic's pointer is converted to that base
    // before comparing.
    EXPECT_EQ(map.removed[0].get(), static_cast<IMapItemView*>(m.get()));
}

TEST_F(MagicObjectTest, ParticleOnlyMagicEndsWithItsParticlesAndRefusesWithout) {
    // Zero frames leave the animation path empty and register no effect group, so the particles
    // alone decide how long this magic lasts.
    MagicObjectConfig& row = AddMagic("glow", 0);
    row.particles = {SParticleFile{"a.plist", XPoint(1, 2)}, SParticleFile{"b.plist", XPoint(0, 0)}};
    row.shakeId = 3;
    boost::shared_ptr<MagicObject> m = Make("glow", 1);
    ASSERT_EQ(m->GetAttachedParticle().size(), 2u);
    RecordingListener listener;
    m->SetListener(&listener);
    ASSERT_TRUE(m->Start(XPoint(200, 100)));
    EXPECT_EQ(map.shakes, (std::vector<long>{3}));  // at once, no frames
    EXPECT_EQ(Corners(m->GetLocalBoundingBox()), Corners(XRect(-50, -50, 50, 50)));
    AniParticle* first = m->GetAttachedParticle()[0].particle.get();
    AniParticle* second = m->GetAttachedParticle()[1].particle.get();
    EXPECT_NE(first->GetParticleId(), second->GetParticleId());
    // The end waits for all the particle systems: the first stop is silent and the second one, the
    // last, ends the magic.
    first->onParticleSystemStop();
    EXPECT_TRUE(listener.events.empty());
    second->onParticleSystemStop();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"over glow"}));

    // Neither animation nor particles: it could never end, so it never starts.
    display.magics["bare"].id = "bare";
    // Making the object works, since its row exists. It is the start that refuses, before anything
    // is placed, so the map still holds only the glow.
    boost::shared_ptr<MagicObject> bare = Make("bare", 1);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->Start(XPoint(200, 100)));
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "magic bare has neither animation nor particles"));
    EXPECT_EQ(map.added.size(), 1u);
}

TEST_F(MagicObjectTest, ReenteringTheViewportRestartsAtFrameZeroKeepingUsedLoops) {
    AddMagic("ring", 3);
    boost::shared_ptr<MagicObject> m = Make("ring", 3);
    Show(m);
    Run(10);
    // Frames 1, 2, 0 and 1 follow at 100 ms each. The return to 0 uses up one of the three loops,
    // which leaves 2.
    Run(400);  // one pass done, into the second
    EXPECT_EQ(m->GetPlayNum(), 2);
    m->OnEnterViewport(false);
    // Out of view the magic lets its effect group go, and the next showing has to fetch it again.
    EXPECT_FALSE(m->GetResourceObject());
    Show(m);
    EXPECT_EQ(m->GetMagicState(), MS_BEGIN);
    EXPECT_EQ(m->GetCurrentFrame(), 0);
    EXPECT_EQ(m->GetPlayNum(), 2);
}

TEST_F(MagicObjectTest, LongSheetsKeepTheirFrameCount) {
    AddMagic("long", 300);
    boost::shared_ptr<MagicObject> m = Make("long", 1);
    Show(m);
    // 300 does not fit in a byte, so this fails if a frame count or index is narrowed to one on
    // the way.
    EXPECT_EQ(m->GetTotalFrame(), 300);
    EXPECT_TRUE(m->SetCurrentFrame(299));
    // Valid frames run from 0 to 299. A refused frame leaves the current one as it was.
    EXPECT_FALSE(m->SetCurrentFrame(300));
    EXPECT_EQ(m->GetCurrentFrame(), 299);
}

TEST_F(MagicObjectTest, DrawsAtItsAnchoredPositionAndFollowsItsOwnersVisibility) {
    MagicObjectConfig& row = AddMagic("aura", 2, 100, true);
    row.picOffset = XPoint(10, 20);
    row.scale = 1.5f;
    boost::shared_ptr<MagicObject> m = Make("aura", -1);
    m->SetTileOffset(XPoint(3, 4));
    m->SetDrawOffset(XPoint(1, 1));
    ASSERT_TRUE(m->SetDirection(4));
    m->OnDraw(Canvas(), XPoint(100, 200), 4);
    // The fixture gives each direction a different number of frames, so a total of 6 proves that
    // direction 4 was taken and not direction 0 with its 2.
    EXPECT_EQ(m->GetTotalFrame(), 2 + 4);  // direction 4's frames
    ASSERT_EQ(draws.size(), 1u);
    // The picture offset is taken away from the draw position, while tile and draw offsets are
    // added: 100 - 10 + 3 + 1 = 94, and 185 for y.
    EXPECT_EQ(draws[0].x, 100 - 10 + 3 + 1);
    EXPECT_EQ(draws[0].y, 200 - 20 + 4 + 1);
    EXPECT_EQ(draws[0].dir, 4);
    EXPECT_FLOAT_EQ(draws[0].scale, 1.5f);
    // A negative scale is ignored and the row's 1.5 stays.
    m->SetScal(-1.0f);
    EXPECT_FLOAT_EQ(m->GetDrawCxt().scaleX, 1.5f);

    // A hidden owner hides the magic unless its row says otherwise.
    display.AddCreature("orc", 1);
    boost::shared_ptr<TestAniGroup> body = AddGroup("orc_body");
    body->AddFrames("stand_peace", "s", 4);
    body->Ready();
    boost::shared_ptr<CreatureView> orc = MakeCreature("orc");
    ASSERT_TRUE(orc);
    m->SetMgr(orc);
    orc->SetVisible(false);
    draws.clear();
    m->OnDraw(Canvas(), XPoint(100, 200), 4);
    EXPECT_TRUE(draws.empty());
    // The magic was made before this change and obeys it at the next draw, so the flag is read
    // from the row each time and not copied at creation.
    row.drawWhileHidden = true;
    m->OnDraw(Canvas(), XPoint(100, 200), 4);
    EXPECT_EQ(draws.size(), 1u);
}

TEST_F(MagicObjectTest, OwnerGatesTheStartAndIsNotKeptAlive) {
    display.AddCreature("orc", 1);
    display.types[1].actionDelayLevel[CA_ATTACK] = 60;
    boost::shared_ptr<TestAniGroup> body = AddGroup("orc_body");
    body->AddFrames("stand_peace", "s", 4);
    body->AddFrames("attack", "s", 6);
    body->Ready();
    boost::shared_ptr<CreatureView> orc = MakeCreature("orc");
    ASSERT_TRUE(orc);
    ASSERT_TRUE(orc->RequestRes(CP_BODY));
    ASSERT_TRUE(orc->SetCurrentAction(CA_ATTACK, ALM_LOOP_EVENTS, 1.0f));
    // The magic may start only once its owner's current action has reached frame 2.
    AddMagic("slash", 2).startFrame = 2;
    boost::shared_ptr<MagicObject> m = Make("slash", 1);
    m->SetMgr(orc);
    EXPECT_FALSE(m->Start(XPoint(300, 300)));  // the owner's action is at frame 0
    // A start refused by the owner's frame does not use up the single start, so callers can simply
    // try again. The bound of 200 rounds is 2 seconds, after which the check below fails instead
    // of looping on.
    for (int k = 0; k < 200 && orc->GetCurrentActionState()->GetCurFrame() < 2; ++k) {
        EXPECT_FALSE(m->Start(XPoint(300, 300)));
        Run(10);
    }
    ASSERT_EQ(orc->GetCurrentActionState()->GetCurFrame(), 2);
    EXPECT_TRUE(m->Start(XPoint(300, 300)));

    // The creature goes when its holders let go, though its magic lives on.
    boost::weak_ptr<CreatureView> watch(orc);
    orc.reset();
    // The magic refers to its owner weakly: releasing the test's pointer destroys the creature,
    // and the magic then reports no owner.
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(m->GetMgr());
    m->OnDraw(Canvas(), XPoint(0, 0), 4);  // no owner any more: drawn as a plain magic
}

TEST_F(MagicObjectTest, FallingMagicLandsOnTimeAndPlaysOut) {
    MagicObjectConfig& row = AddMagic("rain", 2, 100);
    row.tileOffset = XPoint(0, -300);
    row.fallSpeed = 600;
    const struct {
        XPoint offset;
        // At 600 pixels a second a tick of 5 ms moves 3 pixels. A drop of 300 takes 100 ticks and
        // the landing comes on the next one, at 505. The slanted path is slightly longer and lands
        // one tick later. With no height to fall there is no landing, and an offset already below
        // the anchor lands on the first tick.
        int landsAt;  // ms of falling, 0: never
    } cases[] = {{XPoint(0, -300), 505}, {XPoint(40, -300), 510}, {XPoint(40, 0), 0}, {XPoint(0, 0), 0}, {XPoint(0, 5), 5}};
    for (const auto& c : cases) {
        // Folds the offset into one number for the failure message: (40, -300) shows as 39700.
        SCOPED_TRACE(c.offset.x * 1000 + c.offset.y);
        row.tileOffset = c.offset;
        boost::shared_ptr<MagicObjectRain> m = MakeMagicObjectRain("rain");
        ASSERT_TRUE(m);
        XPoint world;
        // Starting from a tile's own world position means the tile offset holds nothing but the
        // fall.
        map.TileToWorld(XPoint(20, 20), world);
        ASSERT_TRUE(m->Start(world));
        if (c.offset == XPoint(0, -300)) {
            // Half of the way: 50 ticks of 3 pixels bring -300 to -150. The timer is called by
            // hand so that the ticks can be counted exactly.
            for (int k = 0; k < 50; ++k) m->OnTimer(MagicObjectRain::kFallTimer);
            EXPECT_EQ(m->GetTileOffset(), XPoint(0, -150));
        }
        for (int k = 0; k < 200 && m->IsFalling(); ++k) m->OnTimer(MagicObjectRain::kFallTimer);
        EXPECT_EQ(m->IsFalling(), c.landsAt == 0);
        if (c.landsAt) {
            EXPECT_EQ(m->GetFallTime(), c.landsAt);
            EXPECT_EQ(m->GetTileOffset(), XPoint(0, 0));  // x went through the anchor with y
            EXPECT_EQ(m->GetMagicState(), MS_END);
        }
    }
    // On the real clock: lands, finishes the pass and leaves the map.
    row.tileOffset = XPoint(0, -30);
    boost::shared_ptr<MagicObjectRain> m = MakeMagicObjectRain("rain");
    RecordingListener listener;
    m->SetListener(&listener);
    ASSERT_TRUE(m->Start(XPoint(500, 500)));
    Show(m);
    Run(600);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"over rain"}));
}

TEST_F(MagicObjectTest, FactoryMakesMagicAndTransportClasses) {
    AddMagic("portal", 2).playCount = 1;
    SMapItemViewCreateContext ctx;
    std::snprintf(ctx.ResID, sizeof ctx.ResID, "portal");
    ctx.thingClass = gotFlyObj;
    ctx.scriptObjId = 77;
    DisplayMgr* real = DisplayMgr::GetInstance();
    boost::shared_ptr<IMapItemView> t = real->CreateItem(MIC_TRANSPORT, &ctx);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetClassID(), MIC_MAGIC_OBJECT);
    EXPECT_EQ(t->GetObjectFlag(), 128u);
    EXPECT_EQ(t->GetPyObjID(), 77);
    // The row asks for one pass, but the transport kind overrides it with an endless loop. It
    // shares the magic class id and is told apart by its object flag, 128 against 4 for a plain
    // magic.
    EXPECT_EQ(boost::dynamic_pointer_cast<MagicObject>(t)->GetPlayNum(), -1);  // loops without end
    boost::shared_ptr<IMapItemView> plain = real->CreateItem(MIC_MAGIC_OBJECT, &ctx);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetObjectFlag(), 4u);
    std::snprintf(ctx.ResID, sizeof ctx.ResID, "none");
    EXPECT_FALSE(real->CreateItem(MIC_MAGIC_OBJECT, &ctx));

    // The map-file record round-trips the id and the anchor offset.
    char bytes[sizeof(SStaticObjectCreateContext)] = {};
    basic_buffer buffer(bytes, sizeof bytes);
    ASSERT_TRUE(plain->OnSerialize(true, buffer));
    // A second buffer over the same bytes starts reading at the beginning, whatever position the
    // writing left in the first.
    basic_buffer read(bytes, sizeof bytes);
    boost::shared_ptr<IMapItemView> back = real->CreateItem(MIC_MAGIC_OBJECT, read);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetResID(), "portal");
}

}  // namespace
