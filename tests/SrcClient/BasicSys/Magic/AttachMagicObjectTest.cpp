// Attached magic on the stepped clock: creation from the row with the creature's lift, the
// pass each draw order lands in, following the creature, follow-ups handed back to it, and
// the ends that come from the creature (leaving the viewport, a new action, its end).
#include "MagicTestSupport.h"

#include "Magic/AttachMagicObject.h"

using namespace magictest;

namespace {

class AttachTest : public MagicTest {
protected:
    void SetUp() override {
        MagicTest::SetUp();
        body = AddGroup("orc_body");
        for (const char* dir : {"n", "ne", "e", "se", "s"}) body->AddFrames("stand_peace", dir, 4);
        body->AddFrames("attack", "s", 4);
        body->Ready();
        orc = MakeOrc();
        ASSERT_TRUE(orc);
        for (unsigned char& d : display.types[1].dirEnable) d = 1;
    }
    void TearDown() override {
        orc.reset();
        MagicTest::TearDown();
    }
    boost::shared_ptr<AttachMagicObject> Attach(const std::string& id, bool keep = true, bool attack = false,
                                                long loops = 0) {
        return orc->CreateAttachObject(id, true, keep, attack, loops, -1.0f, 0);
    }
    // What one pass of the creature drew, by part or magic id.
    std::vector<std::string> Pass(void (CreatureView::*pass)(ICanvas*, const XPoint&, unsigned long)) {
        draws.clear();
        (orc.get()->*pass)(Canvas(), XPoint(0, 0), 0);
        std::vector<std::string> names;
        for (const DrawCall& d : draws) names.push_back(d.part);
        return names;
    }
    // Steps the clock with a body pass every 100 ms, as the map view would draw.
    void RunDrawn(int ms) {
        for (int t = 0; t < ms; t += 100) {
            orc->OnDraw(Canvas(), XPoint(0, 0), 0);
            Run(100);
        }
    }
    std::vector<std::string> Attached() {
        std::vector<std::string> ids;
        for (const auto& m : orc->GetAttachList()) ids.push_back(m->GetResID());
        return ids;
    }
    boost::shared_ptr<TestAniGroup> body;
    boost::shared_ptr<CreatureView> orc;
};

TEST_F(AttachTest, CreationLiftsByTheCreaturesHeightAndOffsetsByTheRow) {
    const struct {
        bool half, full;
        int y;
    } cases[] = {{false, false, 5}, {true, false, 5 - 60}, {false, true, 5 - 120}, {true, true, 5 - 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.half << c.full);
        MagicObjectConfig& row = AddMagic("aura", 3);
        row.halfHeight = c.half;
        row.fullHeight = c.full;
        row.tileOffset = XPoint(3, 5);
        boost::shared_ptr<AttachMagicObject> m = Attach("aura");
        ASSERT_TRUE(m);
        EXPECT_EQ(m->GetTileOffset(), XPoint(3, c.y));
        EXPECT_FALSE(m->IsVisible()) << "never a visible map item";
        EXPECT_EQ(m->GetClassID(), MIC_MAGIC_OBJECT);
        EXPECT_EQ(m->GetMgr(), orc);
    }
    EXPECT_EQ(orc->GetAttachList().size(), 4u);
    EXPECT_TRUE(orc->GetAttackAttachList().empty());
    EXPECT_FALSE(Attach("404"));
    EXPECT_FALSE(orc->AttachMagic("404"));
    EXPECT_TRUE(orc->AttachMagic("aura"));
    EXPECT_EQ(orc->GetAttachList().size(), 5u);
    EXPECT_TRUE(map.added.empty());
}

TEST_F(AttachTest, EachDrawOrderLandsInItsPassAndTheDirectionalOneFollowsTheTurns) {
    for (int order = 0; order <= 4; ++order) AddMagic("d" + std::to_string(order), 2).drawMode = order;
    for (int order = 0; order <= 4; ++order) ASSERT_TRUE(Attach("d" + std::to_string(order)));
    ASSERT_TRUE(Attach("d1", false, true));  // an attack attachment, after the kept ones
    ASSERT_TRUE(Attach("d2", false, false));  // in neither list: not drawn
    const struct {
        enCreatureDir dir;
        std::vector<std::string> body;
    } turns[] = {
        {CD_UP, {"d0", "d4", "orc_body", "d1", "d1"}},
        {CD_UP_RIGHT, {"d0", "d4", "orc_body", "d1", "d1"}},
        {CD_RIGHT, {"d0", "orc_body", "d1", "d4", "d1"}},
        {CD_DOWN, {"d0", "orc_body", "d1", "d4", "d1"}},
        {CD_LEFT, {"d0", "orc_body", "d1", "d4", "d1"}},
        {CD_UP_LEFT, {"d0", "d4", "orc_body", "d1", "d1"}},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.dir);
        orc->SetDirection(t.dir);
        EXPECT_EQ(Pass(&CreatureView::OnDraw), t.body);
    }
    EXPECT_EQ(Pass(&CreatureView::OnDrawGrdAttachObj), (std::vector<std::string>{"d2"}));
    EXPECT_EQ(Pass(&CreatureView::OnDrawTopmostObject), (std::vector<std::string>{"d3"}));

    // A hidden creature loses its body but each effect decides for itself.
    display.magics["d0"].drawWhileHidden = true;
    orc->SetVisible(false);
    EXPECT_EQ(Pass(&CreatureView::OnDraw), (std::vector<std::string>{"d0"}));
}

TEST_F(AttachTest, FollowsTheCreaturesOriginWithItsOwnOffsetsAndAnchor) {
    MagicObjectConfig& row = AddMagic("aura", 2);
    row.picOffset = XPoint(10, 20);
    row.tileOffset = XPoint(3, 5);
    boost::shared_ptr<AttachMagicObject> m = Attach("aura");
    ASSERT_TRUE(m);
    m->SetDrawOffset(XPoint(1, 1));
    const struct {
        XPoint point, tileOffset, drawOffset, drawn;
    } cases[] = {
        {XPoint(100, 200), XPoint(0, 0), XPoint(0, 0), XPoint(94, 186)},
        {XPoint(164, 232), XPoint(7, -4), XPoint(0, 0), XPoint(165, 214)},  // walking between tiles
        {XPoint(164, 232), XPoint(7, -4), XPoint(-2, 3), XPoint(163, 217)},  // shaking
    };
    for (const auto& c : cases) {
        orc->SetTileOffset(c.tileOffset);
        orc->SetDrawOffset(c.drawOffset);
        draws.clear();
        orc->OnDraw(Canvas(), c.point, 0);
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].part, "aura");
        EXPECT_EQ(XPoint(draws[0].x, draws[0].y), c.drawn);
    }
}

TEST_F(AttachTest, EndHandsTheFollowUpsToTheCreatureAndLeavesItsLists) {
    MagicObjectConfig& bolt = AddMagic("bolt", 2);
    bolt.playCount = 1;
    bolt.endEffects = {"spark", "", "404"};
    AddMagic("spark", 3).playCount = 1;
    RecordingListener listener;
    boost::shared_ptr<AttachMagicObject> m = Attach("bolt", true, true);
    m->SetListener(&listener);
    RunDrawn(400);
    EXPECT_EQ(Attached(), (std::vector<std::string>{"spark"}));
    EXPECT_TRUE(orc->GetAttackAttachList().empty()) << "left both lists";
    EXPECT_TRUE(listener.events.empty()) << "no listener is told";
    EXPECT_TRUE(map.removed.empty()) << "it never was on the map";

    // The follow-up plays once, slowed down by the creature's play speed.
    orc->SetMagicPlaySpeed(3.0f);
    RunDrawn(500);
    EXPECT_EQ(Attached(), (std::vector<std::string>{"spark"}));
    RunDrawn(1200);
    EXPECT_TRUE(Attached().empty());
}

TEST_F(AttachTest, TheCreaturesEndsEndItsEffects) {
    AddMagic("aura", 3);
    AddMagic("swing", 3);
    // Leaving the viewport plays the kept effects out, endless ones too.
    Attach("aura", true, false, -1);
    RunDrawn(1000);
    ASSERT_EQ(Attached().size(), 1u);
    orc->OnEnterViewport(false);
    EXPECT_EQ(orc->GetAttachList().front()->GetMagicState(), MS_END);
    RunDrawn(400);
    EXPECT_TRUE(Attached().empty());

    // A new action ends the attack attachments: last frame, then gone on the next step.
    boost::shared_ptr<AttachMagicObject> swing = Attach("swing", false, true, -1);
    RunDrawn(100);
    orc->SetCurrentAction(CA_ATTACK, ALM_LOOP, 1.0f);
    EXPECT_EQ(swing->GetCurrentFrame(), 2);
    EXPECT_EQ(swing->GetMagicState(), MS_END);
    RunDrawn(200);
    EXPECT_TRUE(orc->GetAttackAttachList().empty());

    // A creature that goes ends its effects: they play out with nobody to tell.
    display.magics["aura"].endEffects = {"swing"};
    boost::shared_ptr<AttachMagicObject> left = Attach("aura", true, false, -1);
    RunDrawn(300);
    orc.reset();
    EXPECT_FALSE(left->GetMgr());
    const size_t running = axis.LiveTimerCount();
    Run(500);
    EXPECT_EQ(axis.LiveTimerCount(), running - 1) << "its frame timer ended with it";
    draws.clear();
    left->OnDraw(Canvas(), XPoint(0, 0), 0);
    EXPECT_TRUE(draws.empty());
}

}  // namespace
