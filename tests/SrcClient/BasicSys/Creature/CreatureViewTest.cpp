// Creature views: creation from the tables, directions, visibility and fading, part
// order and frame clamping in the body pass, bounding boxes and their cache.
#include "CreatureTestSupport.h"

#include <cstring>

#include "XWindow.h"

using namespace creaturetest;

// Drives one creature, "orc", through its public calls and checks the state it reports, the draws
// its recording part groups log and the events and traces the host collects. The fixture fills the
// type, the look and the part groups first and makes the creature last, since creation looks up
// both tables. Tests that draw or measure call RequestRes before they do so. Fades advance only
// when a test moves the stepped clock, which makes each alpha value exact. The rectangle helpers
// stay outside the unnamed namespace, where GoogleTest can find them through the argument's type.
static bool operator==(const XRect& a, const XRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// GoogleTest calls this for a failed comparison, so the message shows corners instead of raw
// bytes.
static void PrintTo(const XRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

namespace {

// A 40 x 10 window that records where it is painted and its alpha.
class HeadWindow : public XWindow {
public:
    int GetWidth() override { return width; }
    int GetHeight() override { return 10; }
    long OnPaint(ICanvas*, long x, long y, bool checkVisible, bool) override {
        painted.push_back(XPoint(int(x), int(y)));
        EXPECT_TRUE(checkVisible);
        return 0;
    }
    void SetAlpha(int a) override { alpha = a; }
    // Tests change the width between paints; 0 stands for a window with nothing to show.
    int width = 40;
    int alpha = -1;
    std::vector<XPoint> painted;
};

// The creature has a body with standing and attack frames, and a sword with attack frames only.
// The type leaves its enabled directions at their defaults, which the direction test relies on.
class CreatureViewTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        CreatureTypeConfig& type = display.types[1];
        type.id = 1;
        type.anchor = XPoint(100, 150);
        type.heightOffset = 120;
        type.halfHeightOffset = 60;
        type.runSpeed = 400.0f;
        CreatureViewConfig& orcLook = display.AddCreature("orc", 1);
        // Part 1 is the weapon slot. It is named before Make so that the look is complete when the
        // creature is created.
        orcLook.parts[1].resId = "sword";
        body = AddGroup("orc_body");
        body->AddFrames("stand_peace", "s", 4);
        body->AddFrames("stand_peace", "e", 4);
        // The trimmed box is centred in the 200 x 160 frame and then shifted, with y counted
        // upwards in the offset: x is (200 - 40) / 2 - 30 = 50 and y is (160 - 70) / 2 - 35 = 10.
        body->AddFrames("attack", "e", 8, 40, 70, -30, 35);  // trimmed box at (50, 10)
        body->Ready();
        sword = AddGroup("sword");
        sword->AddFrames("attack", "e", 8);
        sword->Ready();
        orc = Make("orc");
        ASSERT_TRUE(orc);
    }
    boost::shared_ptr<TestAniGroup> body, sword;
    boost::shared_ptr<CreatureView> orc;
};

TEST_F(CreatureViewTest, CreationFailsWithItsTraceForAMissingLookOrType) {
    host.trace.Clear();
    EXPECT_FALSE(Make("nobody"));
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "creatureviewconfig"));
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "ID:nobody"));
    display.AddCreature("ghost", 7);
    // AddCreature files a missing type by itself, so type 7 has to be erased again to leave a look
    // without its type.
    display.types.erase(7);
    host.trace.Clear();
    EXPECT_FALSE(Make("ghost"));
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "creaturetypeconfig"));
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "ID:ghost, creatureType:7"));

    // The display manager's factory makes classes 3 and 4 as creatures.
    EXPECT_EQ(orc->GetCurrentAction(), CA_STAND_PEACE);
    EXPECT_EQ(orc->GetCurrentActionState()->GetLoopMode(), ALM_LOOP);
    EXPECT_EQ(orc->GetSpeed(), 400);
    EXPECT_EQ(orc->GetAnchor(), XPoint(100, 150));
    EXPECT_EQ(orc->GetDirection(), CD_DOWN);
    EXPECT_EQ(orc->GetObjectFlag() & 8, 8u);
}

TEST_F(CreatureViewTest, DirectionsTurnToTheNextEnabledOneClockwise) {
    // The rows run in order on one creature, each starting from the direction the previous row
    // stored. The first row restarts the animation although the creature already faces down: the
    // direction asked for differs from the stored one, even though it is corrected back to it.
    // CD_NONE changes neither direction nor frame.
    struct Case {
        enCreatureDir asked, stored;
        bool restart;
    } cases[] = {{CD_DOWN_RIGHT, CD_DOWN, true}, {CD_DOWN, CD_DOWN, false}, {CD_UP_LEFT, CD_UP, true},
                 {CD_UP_RIGHT, CD_RIGHT, true},  {CD_NONE, CD_RIGHT, false}};
    orc->RequestRes();
    ASSERT_TRUE(orc->SetCurrentAction(CA_STAND_PEACE, ALM_LOOP, 1.0f));
    for (const Case& c : cases) {
        // Frame 2 is neither the start nor a value a restart could leave, so a restart shows as 0.
        orc->GetCurrentActionState()->SetCurFrame(2);
        orc->SetDirection(c.asked);
        EXPECT_EQ(orc->GetDirection(), c.stored) << c.asked;
        EXPECT_EQ(orc->GetCurrentActionState()->GetCurFrame(), c.restart ? 0 : 2) << c.asked;
    }
    ASSERT_TRUE(orc->StartStatueEffect(CA_STAND_PEACE, 1));
    orc->SetDirection(CD_LEFT);
    EXPECT_EQ(orc->GetDirection(), CD_RIGHT) << "a statue does not turn";
    host.trace.Clear();
    // The refused second call must leave the first statue as it was, still on frame 1.
    EXPECT_FALSE(orc->StartStatueEffect(CA_ATTACK, 1));
    EXPECT_TRUE(host.trace.Has(TL_ERROR, " is already in statue status!"));
    EXPECT_EQ(orc->GetCurrentActionState()->GetCurFrame(), 1);
    orc->StopStatueEffect();
    EXPECT_FALSE(orc->IsInStatueStatus());
    EXPECT_FALSE(orc->IsCurrentActionPaused());
}

TEST_F(CreatureViewTest, HideRequestsAndFadingAreKeptApart) {
    // The hide count must not drop below zero. If this call took it to -1, the two hides below
    // would bring it to 1 and a single show would already reveal the creature.
    orc->SetVisible(true);
    EXPECT_TRUE(orc->IsVisible()) << "showing a creature that was never hidden leaves it visible";
    // Hides are counted, so two of them need two shows.
    orc->SetVisible(false);
    orc->SetVisible(false);
    orc->SetVisible(true);
    EXPECT_FALSE(orc->IsVisible());
    orc->SetVisible(true);
    EXPECT_TRUE(orc->IsVisible());

    // Scripts hide it, then a fade out and back in must not show it.
    orc->SetVisible(false);
    orc->AddAlpha(0, false, 2.0f);
    EXPECT_EQ(orc->GetCreatureAlpha(), 0);
    orc->RemoveAlpha(0, false);
    EXPECT_EQ(orc->GetCreatureAlpha(), 255);
    EXPECT_FALSE(orc->IsVisible()) << "the fade does not undo the scripts' hide";
    orc->SetVisible(true);
    EXPECT_TRUE(orc->IsVisible());

    // Faded out, the creature is out of sight until the alpha rises again.
    orc->AddAlpha(0, false, 2.0f);
    EXPECT_FALSE(orc->IsVisible());
    // Being faded out is separate from the hide count, which stays 0 while IsVisible answers
    // false.
    EXPECT_EQ(orc->GetHiddenCount(), 0);
    // The smooth return takes its first step inside the call, so the alpha is 2 and the creature
    // visible before the clock moves.
    orc->RemoveAlpha(0, true);
    EXPECT_EQ(orc->GetCreatureAlpha(), 2);
    EXPECT_TRUE(orc->IsVisible());
}

TEST_F(CreatureViewTest, AlphaStepsTowardsTheSmallestRequest) {
    // The first step is taken at once, 255 - 10 = 245; later steps come from a timer every 20 ms.
    orc->AddAlpha(100, true, 10.0f);
    EXPECT_EQ(orc->GetCreatureAlpha(), 245);
    Settle();
    Run(20);
    EXPECT_EQ(orc->GetCreatureAlpha(), 235);
    // With 100 and 50 both requested, the smaller one is the target. The last step is cut short so
    // that the alpha stops at 50 and does not run on to 45.
    orc->AddAlpha(50, true, 10.0f);
    Run(400);
    EXPECT_EQ(orc->GetCreatureAlpha(), 50);
    orc->RemoveAlpha(77, true);  // never added: nothing changes
    Run(100);
    EXPECT_EQ(orc->GetCreatureAlpha(), 50);
    // The request for 100 is still held, so the alpha rises only that far: five steps of 10 from
    // 50.
    orc->RemoveAlpha(50, true);
    Run(200);
    EXPECT_EQ(orc->GetCreatureAlpha(), 100);
    orc->RemoveAlpha(100, true);
    Run(400);
    EXPECT_EQ(orc->GetCreatureAlpha(), 255);

    // A fade-in creature starts transparent and reaches 255 on the 127th tick.
    boost::shared_ptr<CreatureView> fading = Make("orc", MIC_CREATURE, XPoint(12, 12), true);
    ASSERT_TRUE(fading);
    // The first step of 2 has already been taken at creation. After 125 ticks the alpha is 2 + 125
    // x 2 = 252, and the 127th would give 256, which is held at 255.
    EXPECT_EQ(fading->GetCreatureAlpha(), 2);
    Settle();
    Run(125 * 20);
    EXPECT_EQ(fading->GetCreatureAlpha(), 252);
    Run(20);
    EXPECT_EQ(fading->GetCreatureAlpha(), 254);
    Run(20);
    EXPECT_EQ(fading->GetCreatureAlpha(), 255);
}

// A smooth step below 1 would never raise the alpha and keep its timer for ever.
TEST_F(CreatureViewTest, SmoothStepsBelowOneAreTracedAndStillFinish) {
    // Other timers may be running already, so the fade's own timer is judged by the count
    // returning to this number.
    const size_t idle = axis.LiveTimerCount();
    for (float step : {0.5f, 0.0f, -3.0f}) {
        SCOPED_TRACE(step);
        host.trace.Clear();
        orc->AddAlpha(250, true, step);
        // The step becomes 1, and the first one is taken inside the call; four ticks then cover
        // the rest of the way from 254 to 250.
        EXPECT_EQ(orc->GetCreatureAlpha(), 254);
        EXPECT_TRUE(host.trace.Has(TL_ERROR, "is below 1: fading by 1 per tick"));
        Settle();
        Run(4 * 20);
        EXPECT_EQ(orc->GetCreatureAlpha(), 250);
        EXPECT_EQ(axis.LiveTimerCount(), idle);
        orc->RemoveAlpha(250, true);
        EXPECT_EQ(orc->GetCreatureAlpha(), 251);
        Settle();
        Run(4 * 20);
        EXPECT_EQ(orc->GetCreatureAlpha(), 255);
        EXPECT_EQ(axis.LiveTimerCount(), idle);
    }
    // Without smoothing the step is not used: nothing to trace.
    host.trace.Clear();
    orc->AddAlpha(100, false, 0.0f);
    EXPECT_EQ(orc->GetCreatureAlpha(), 100);
    EXPECT_FALSE(host.trace.Has(TL_ERROR, "below 1"));
}

TEST_F(CreatureViewTest, BodyPassDrawsPartsInTheTypesOrderWithClampedFramesAndColours) {
    orc->RequestRes();
    orc->SetDirection(CD_RIGHT);
    ASSERT_TRUE(orc->SetCurrentAction(CA_ATTACK, ALM_HOLD, 1.0f));
    FrameDrawOrder weaponFirst;
    weaponFirst.order[0] = 1;
    weaponFirst.order[1] = 0;
    weaponFirst.order[2] = 2;
    weaponFirst.order[3] = 3;
    // The draw order is looked up by type, action, direction and frame, with the type above bit
    // 24. Only frame 3 is given this order, so other frames fall back to body first.
    display.orders[MakeKey(CA_ATTACK, CD_RIGHT, 3) + (1ul << 24)] = weaponFirst;
    WPixel red(200, 10, 20);
    ASSERT_TRUE(orc->ChangePartColor(CP_WEAPON, red, false));

    struct Case {
        long frame;
        const char* first;
        int drawnFrame;
    } cases[] = {{3, "sword", 3}, {12, "orc_body", 7}, {-1, "orc_body", 0}};
    // Frames 12 and -1 lie outside the attack's 0 to 7, so each is reached by stepping from 7:
    // five increments lead to 12, and decrements run until -1. Drawing has to clamp them to 7 and
    // 0.
    for (const Case& c : cases) {
        orc->GetCurrentActionState()->SetCurFrame(7);
        while (orc->GetCurrentActionState()->GetCurFrame() > c.frame) orc->GetCurrentActionState()->DecAndCheckFrameUnderflow();
        for (long f = 7; f < c.frame; ++f) orc->GetCurrentActionState()->IncAndCheckFrameOverflow();
        draws.clear();
        orc->OnDraw(Canvas(), XPoint(300, 200), 0);
        // Four slots are in the order, but only body and sword have a group, so the other two add
        // no draw.
        ASSERT_EQ(draws.size(), 2u) << c.frame;
        EXPECT_EQ(draws[0].part, c.first) << c.frame;
        for (const DrawCall& d : draws) {
            EXPECT_EQ(d.frame, c.drawnFrame) << c.frame;
            // The anchor (100, 150) is subtracted, which puts that point of the frame on the
            // position passed in.
            EXPECT_EQ(d.x, 300 - 100);
            EXPECT_EQ(d.y, 200 - 150);
            EXPECT_EQ(d.action, CA_ATTACK);
            EXPECT_EQ(d.dir, CD_RIGHT);
            EXPECT_EQ(d.alpha, 255);
            // A part without a palette setting is drawn untinted.
            const WPixel want = d.part == "sword" ? red : WPixel(255, 255, 255);
            EXPECT_FALSE(d.colour != want) << d.part;
        }
    }
    draws.clear();
    orc->OnDraw(Canvas(), XPoint(300, 200), 2);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].alpha, 100) << "draw flag 2 dims an opaque creature";
    orc->SetVisible(false);
    draws.clear();
    orc->OnDraw(Canvas(), XPoint(300, 200), 0);
    EXPECT_TRUE(draws.empty());
}

TEST_F(CreatureViewTest, BoundingBoxesMirrorScaleGrowAndCacheWithinBounds) {
    orc->RequestRes();
    // Direction 2's trimmed box is (50, 10)-(90, 80) in a 200 x 160 frame; 6 mirrors it.
    EXPECT_EQ(orc->GetLocalBoundingBox(CA_ATTACK, CD_RIGHT, 0), XRect(50, 10, 90, 80));
    // No left-facing frames are filed; the right-facing box is mirrored in the frame's width: 200
    // - 90 = 110 and 200 - 50 = 150.
    EXPECT_EQ(orc->GetLocalBoundingBox(CA_ATTACK, CD_LEFT, 0), XRect(110, 10, 150, 80));
    orc->SetScal(2.0f);
    // Scaling is about the frame's centre (100, 80): x becomes 100 + 10 x 2 = 120 and 100 + 50 x 2
    // = 200, y becomes 80 - 70 x 2 = -60, and the bottom edge at 80 stays.
    EXPECT_EQ(orc->GetLocalBoundingBox(CA_ATTACK, CD_LEFT, 0), XRect(120, -60, 200, 80));
    orc->SetScal(1.0f);
    EXPECT_EQ(orc->GetLocalBoundingBox(CA_ATTACK, CD_RIGHT, 0), XRect(50, 10, 90, 80));
    orc->SetBoundingOffset(XPoint(5, 10));
    // Frame 1 has not been asked for yet, so it is computed with the offset, which pushes each
    // side outwards by 5 or 10. Unlike a change of scale, a change of offset leaves boxes already
    // cached as they are.
    EXPECT_EQ(orc->GetLocalBoundingBox(CA_ATTACK, CD_RIGHT, 1), XRect(45, 0, 95, 90));
    EXPECT_EQ(orc->GetLocalBoundingBox(CA_ATTACK, CD_RIGHT, 0), XRect(50, 10, 90, 80)) << "cached before the offset";

    // Frames past the cache, and unknown actions or directions, are computed uncached.
    EXPECT_EQ(orc->GetLocalBoundingBox(CA_ATTACK, CD_RIGHT, 30), XRect(45, 0, 95, 90));
    EXPECT_EQ(orc->GetLocalBoundingBox(CA_ATTACK, CD_RIGHT, 5000), XRect(45, 0, 95, 90));
    // The grown box shows that -1 does not pick up the entry cached for frame 0, which still lacks
    // the offset.
    EXPECT_EQ(orc->GetLocalBoundingBox(CA_ATTACK, CD_RIGHT, -1), XRect(45, 0, 95, 90));
    EXPECT_EQ(orc->GetLocalBoundingBox(static_cast<enCreatureAction>(40), CD_NONE, 0), XRect(-5, -10, 5, 10));

    // Not yet loaded: an empty box grown by the offset, not hit.
    display.AddCreature("late", 1);
    AddGroup("late_body");
    boost::shared_ptr<CreatureView> late = Make("late");
    ASSERT_TRUE(late);
    late->RequestRes();
    late->SetBoundingOffset(XPoint(5, 10));
    EXPECT_EQ(late->GetLocalBoundingBox(), XRect(-5, -10, 5, 10));
    EXPECT_FALSE(late->HitTest(late->GetWorld()));

    // Hidden creatures are hit only when they are the hero.
    orc->SetBoundingOffset(XPoint(0, 0));
    // The cached boxes have to be dropped by hand here, because setting the offset does not do it.
    orc->ClearLocalBoundingBox();
    orc->SetDirection(CD_RIGHT);
    const XRect box = orc->GetWorldBoundingBox();
    const XPoint inside((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    EXPECT_TRUE(orc->HitTest(inside));
    orc->SetVisible(false);
    // The item data is what ties a view to the hero; this pointer is just some address that is not
    // the hero's.
    orc->SetItemData(&draws);
    EXPECT_FALSE(orc->HitTest(inside));
    host.services.hero = orc;
    orc->SetItemData(orc.get());
    EXPECT_TRUE(orc->HitTest(inside));
    host.services.hero.reset();
}

TEST_F(CreatureViewTest, DeadCreaturesSinkAndLooksChangeAndComeBack) {
    // Dying switches to the lower layer and to the type's half height offset, 60 instead of 120;
    // standing up again restores both.
    ASSERT_TRUE(orc->SetCurrentAction(CA_DIE, ALM_HOLD, 1.0f));
    EXPECT_EQ(orc->GetLayerValue(), 35u);
    EXPECT_EQ(orc->GetCreatureHeight(), 60);
    orc->SetStandAction();
    EXPECT_EQ(orc->GetLayerValue(), 100u);
    EXPECT_EQ(orc->GetCreatureHeight(), 120);

    display.AddCreature("bat", 1).parts[0].resId = "bat_body";
    EXPECT_FALSE(orc->ChangeShape("", nullptr));
    // No part group is filed for the bat, so the change of shape has to succeed on the look alone.
    ASSERT_TRUE(orc->ChangeShape("bat", nullptr));
    EXPECT_FALSE(orc->ChangeShape("bat", nullptr));
    EXPECT_EQ(orc->GetCreatureID(), "bat");
    // While another shape is worn, changes of parts and colours go to the creature's own look.
    // They stay out of sight until RestoreShape, which then shows the axe and the blue body.
    EXPECT_TRUE(orc->ChangeModule(CP_WEAPON, "axe"));
    EXPECT_EQ(orc->GetCreatureViewConfig()->parts[1].resId, "") << "the shape's look is unchanged";
    WPixel blue(0, 0, 200);
    ASSERT_TRUE(orc->ChangePartColor(CP_BODY, blue, false));
    // The starting values differ from the expected ones, so a getter that left its argument
    // untouched would be noticed.
    WPixel read(1, 2, 3);
    ASSERT_TRUE(orc->GetPartColorChange(CP_BODY, read));
    EXPECT_EQ(read.blue, 0) << "the shape's body keeps its colour";
    orc->RestoreShape();
    EXPECT_EQ(orc->GetCreatureID(), "orc");
    EXPECT_EQ(orc->GetCreatureViewConfig()->parts[1].resId, "axe");
    ASSERT_TRUE(orc->GetPartColorChange(CP_BODY, read));
    EXPECT_EQ(read.blue, 200);
    // Parts run from 0 to 3; index 4 must be refused, not used to reach past the array.
    EXPECT_FALSE(orc->GetPartColorChange(static_cast<enCreaturePart>(4), read));
    EXPECT_FALSE(orc->ChangeModule(static_cast<enCreaturePart>(4), "x"));
}

TEST_F(CreatureViewTest, HeadWindowIsCentredOverTheHeadAndFadesWithTheCreature) {
    boost::shared_ptr<HeadWindow> head(new HeadWindow);
    orc->SetHeadWnd(head);
    EXPECT_EQ(orc->GetHeadWndMark(), head.get());
    EXPECT_TRUE(head->GetWndTraits() & XWT_HEADWND);
    orc->SetHeadWndPosOffset(XPoint(3, -4));
    orc->SetTileOffset(XPoint(1, 2));
    // The tile offset (1, 2) moves the origin, and the window's own offset (3, -4) is added last,
    // so the window is painted at (284, 308).
    orc->OnDrawTopmostObject(Canvas(), XPoint(300, 200), 0);
    // Origin (301, 202), y by the height offset 120; centred and standing on that point.
    EXPECT_EQ(head->painted, (std::vector<XPoint>{XPoint(301 - 20 + 3, 202 + 120 - 10 - 4)}));
    orc->AddAlpha(100, false, 2.0f);
    EXPECT_EQ(head->alpha, 100);
    orc->SetVisible(false);
    orc->OnDrawTopmostObject(Canvas(), XPoint(300, 200), 0);
    EXPECT_EQ(head->painted.size(), 1u) << "hidden creatures draw no head window";
    orc->SetVisible(true);
    head->width = 0;
    orc->OnDrawTopmostObject(Canvas(), XPoint(300, 200), 0);
    EXPECT_EQ(head->painted.size(), 1u) << "a window of width 0 is not painted";
}

}  // namespace
