// Window animations over real magic effects on the stepped clock: animate windows from
// forms (playing, stopping, frame runs per play count, painting at the centre) and the
// effect player (adding, removing, drawing order and clips, follow-on effects at the
// ended effect's offset, and effects that outlive their window or player), and the
// effects of item slots and the progress bar's tail.
#include <memory>

#include "SrcClient/BasicSys/Magic/MagicTestSupport.h"
#include "SrcClient/WndSys/WndTestSupport.h"
#include "CWndEffect.h"
#include "XAniPlayer.h"
#include "XAnimate.h"
#include "XItemViewBox.h"
#include "XProgressBar.h"

using namespace magictest;

namespace {

const char* const kForm =
    "Object Shelf:window = 1\n{\nrect = 100,100,300,200\n"
    "Object Fire:animate = 2\n{\nerect = 10,20,61,41\nResID = fire\nPlay = 1\nsrc = pic/back.png\n"
    "Object Inner:control = 5\n{\nerect = 0,0,10,10\n}\n}\n"
    "Object Idle:FlashBitmap = 3\n{\nerect = 100,20,40,40\nResID = fire\n}\n"
    "Object Lost:animate = 4\n{\nerect = 150,20,40,40\nResID = nowhere\nPlay = 1\n}\n"
    "}\n";

class AnimateTest : public MagicTest {
protected:
    void SetUp() override {
        MagicTest::SetUp();
        sys.reset(new WndSysFixture());
        sys->provider.displayMgr = &display;
    }
    void TearDown() override {
        sys.reset();
        MagicTest::TearDown();
    }
    XWindowPtr LoadForm() { return sys->Load("Data/Forms/Shelf.scp", kForm); }
    template <class W = XAnimate>
    W* Find(const XWindowPtr& form, const std::string& name) {
        for (auto& c : form->GetChildWindowList())
            if (c->GetWindowName() == name) return dynamic_cast<W*>(c.get());
        return nullptr;
    }
    // Paints the window and answers what its effect drew: "frame@x,y" per draw.
    std::vector<std::string> Paint(XWindow* w) {
        draws.clear();
        w->OnPaint(&canvas, nullptr);
        std::vector<std::string> out;
        for (const DrawCall& d : draws)
            out.push_back(d.part + " " + std::to_string(d.frame) + "@" + std::to_string(d.x) + "," + std::to_string(d.y));
        return out;
    }
    static MagicObject* Magic(const AnimationViewPtr& v) { return dynamic_cast<MagicObject*>(v.get()); }

    std::unique_ptr<WndSysFixture> sys;
    RecordingCanvas canvas;
};

}  // namespace

TEST_F(AnimateTest, FormsMakeAnimateWindowsThatPlayOnlyWhenAsked) {
    AddMagic("fire", 3);
    XWindowPtr form = LoadForm();
    ASSERT_TRUE(form);
    XAnimate* fire = Find(form, "Fire");
    XAnimate* idle = Find(form, "Idle");
    XAnimate* lost = Find(form, "Lost");
    ASSERT_TRUE(fire && idle && lost) << "both type names make animate windows";
    EXPECT_EQ(fire->GetWindowType(), 21);
    EXPECT_EQ(fire->GetResID(), "fire");

    // Playing: only the effect is drawn, at the rectangle's centre, truncated: (110+171)/2, (120+161)/2.
    EXPECT_TRUE(fire->IsPlaying());
    EXPECT_EQ(Paint(fire), (std::vector<std::string>{"fire 0@140,140"}));
    EXPECT_TRUE(canvas.draws.empty()) << "no background, picture or child window";

    // "Play" = 0: nothing until asked; stopping a window that never played only clears the flag.
    EXPECT_FALSE(idle->IsPlaying());
    EXPECT_FALSE(idle->GetView());
    EXPECT_TRUE(Paint(idle).empty());
    idle->PlayAni(false, 0);
    EXPECT_FALSE(idle->IsPlaying());
    EXPECT_FALSE(idle->GetView());
    idle->PlayAni(true, 0);
    EXPECT_EQ(Paint(idle), (std::vector<std::string>{"fire 0@220,140"}));

    // An unknown name: created all the same, no effect, nothing drawn, asked again on each play.
    EXPECT_FALSE(lost->IsPlaying());
    EXPECT_FALSE(lost->GetView());
    EXPECT_TRUE(Paint(lost).empty());
    AddMagic("nowhere", 2);
    lost->PlayAni(true, 0);
    EXPECT_TRUE(lost->IsPlaying());
    EXPECT_EQ(Paint(lost).size(), 1u);

    // A hidden animate window draws nothing.
    fire->SetVisible(false);
    EXPECT_EQ(Paint(form.get()).size(), 2u);
}

TEST_F(AnimateTest, FramesRunPerPlayCountAndTheWindowKeepsTheEndedEffect) {
    AddMagic("fire", 3).playCount = 1;
    const struct {
        long playCount;
        std::vector<std::string> frames;
    } cases[] = {
        {0, {"1", "2", "2", "end"}},  // the row's count
        {2, {"1", "2", "0", "1", "2", "2", "end"}},
        {-1, {"1", "2", "0", "1", "2", "0", "1", "2", "0", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playCount);
        XWindowPtr form = LoadForm();
        XAnimate* idle = Find(form, "Idle");
        ASSERT_TRUE(idle);
        map.removed.clear();
        idle->PlayAni(true, c.playCount);
        Paint(idle);  // the first draw loads the frames
        Run(10);
        std::vector<std::string> seen;
        for (int k = 0; k < 10 && map.removed.empty(); ++k) {
            Run(100);
            std::vector<std::string> drawn = Paint(idle);
            ASSERT_EQ(drawn.size(), 1u);
            seen.push_back(map.removed.empty() ? std::to_string(Magic(idle->GetView())->GetCurrentFrame()) : "end");
        }
        EXPECT_EQ(seen, c.frames);
        // The window is not told of the end: it keeps its effect and its flag.
        EXPECT_TRUE(idle->IsPlaying());
        EXPECT_TRUE(idle->GetView());
        sys->desktop->RemoveWindow(form.get());
    }
}

TEST_F(AnimateTest, StoppingKeepsTheEffectAndAStartResumesTheSameOne) {
    AddMagic("fire", 3).playCount = -1;
    XWindowPtr form = LoadForm();
    XAnimate* fire = Find(form, "Fire");
    AnimationViewPtr view = fire->GetView();
    ASSERT_TRUE(view);
    Paint(fire);
    Run(10);
    Run(100);
    EXPECT_EQ(view->GetCurrentFrame(), 1);
    fire->PlayAni(false, 0);
    EXPECT_FALSE(fire->IsPlaying());
    EXPECT_TRUE(Paint(fire).empty());
    const long frame = view->GetCurrentFrame();
    Run(500);
    EXPECT_EQ(view->GetCurrentFrame(), frame) << "the frame timer is stopped";
    fire->PlayAni(true, 7);
    EXPECT_EQ(fire->GetView(), view) << "no new effect; the count is not used";
    EXPECT_EQ(view->GetPlayNum(), -1);
    Paint(fire);
    Run(10);
    Run(100);
    EXPECT_EQ(view->GetCurrentFrame(), 1) << "frames run again from the start";
}

TEST_F(AnimateTest, AnEffectOutlivingItsWindowStopsWithIt) {
    MagicObjectConfig& row = AddMagic("fire", 2);
    row.endEffects = {"smoke"};
    AddMagic("smoke", 2);
    XWindowPtr form = LoadForm();
    AnimationViewPtr view = Find(form, "Fire")->GetView();  // as the heap manager's deferred reference would
    Paint(form.get());
    Run(10);
    sys->desktop->RemoveWindow(form.get());
    form = nullptr;
    const long frame = view->GetCurrentFrame();
    Run(1000);
    EXPECT_EQ(view->GetCurrentFrame(), frame);
    EXPECT_TRUE(map.added.empty()) << "no follow-on effect started for a window that is gone";
    EXPECT_TRUE(map.removed.empty());
}

TEST_F(AnimateTest, PlayerAddsDrawsAndRemovesByName) {
    AddMagic("ring", 2, 100, true);
    AddMagic("spark", 2).playCount = -1;
    XAniPlayer player;
    EXPECT_FALSE(player.AddEffect("nowhere", 0, XPoint(1, 1), 1.0f, 0));
    EXPECT_TRUE(player.GetEntries().empty());

    ASSERT_TRUE(player.AddEffect("ring", -1, XPoint(3, 4), 0.5f, 2));
    ASSERT_TRUE(player.AddEffect("spark", 0, XPoint(-5, 0), 2.0f, 6));
    ASSERT_TRUE(player.AddEffect("ring", -1, XPoint(0, 9), -1.0f, 4));
    ASSERT_EQ(player.GetEntries().size(), 3u);
    MagicObject* ring = Magic(player.GetEntries().front().effect);
    MagicObject* spark = Magic(std::next(player.GetEntries().begin())->effect);
    MagicObject* ring2 = Magic(player.GetEntries().back().effect);
    EXPECT_EQ(ring->GetListener(), &player);
    EXPECT_EQ(ring->GetDirectionValue(), 2);
    EXPECT_EQ(spark->GetDirectionValue(), -1) << "effects without directions ignore it";
    EXPECT_FLOAT_EQ(ring->GetDrawCxt().scaleX, 0.5f);
    EXPECT_FLOAT_EQ(ring2->GetDrawCxt().scaleX, 1.0f) << "a negative scale is not taken";

    // Front to back at origin + offset; a clip stays on the effects until set again.
    const XRect clip(0, 0, 50, 60);
    player.OnDraw(Canvas(), XPoint(100, 200), &clip);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].part + " " + std::to_string(draws[0].x) + "," + std::to_string(draws[0].y), "ring 103,204");
    EXPECT_EQ(draws[0].dir, 2);
    EXPECT_EQ(draws[1].part + " " + std::to_string(draws[1].x) + "," + std::to_string(draws[1].y), "spark 95,200");
    EXPECT_EQ(draws[2].part + " " + std::to_string(draws[2].x) + "," + std::to_string(draws[2].y), "ring 100,209");
    const XRect other(1, 2, 3, 4);
    spark->SetDrawClip(other);
    player.OnDraw(Canvas(), XPoint(0, 0), nullptr);
    EXPECT_EQ(Corners(ring->GetDrawCxt().clip), Corners(clip));
    EXPECT_EQ(Corners(spark->GetDrawCxt().clip), Corners(other));

    // They play at once.
    Run(10);
    Run(100);
    EXPECT_EQ(spark->GetCurrentFrame(), 1);

    // One name takes out both of its entries; the others stay.
    AnimationViewPtr held = player.GetEntries().front().effect;
    EXPECT_TRUE(player.RemoveEffect("Ring")) << "names are compared exactly";
    EXPECT_EQ(player.GetEntries().size(), 3u);
    EXPECT_TRUE(player.RemoveEffect("ring"));
    ASSERT_EQ(player.GetEntries().size(), 1u);
    EXPECT_EQ(player.GetEntries().front().effect->GetResID(), "spark");
    EXPECT_EQ(held->GetListener(), nullptr) << "a removed effect no longer reports to the player";
    const long frame = held->GetCurrentFrame();
    Run(300);
    EXPECT_EQ(held->GetCurrentFrame(), frame);

    AnimationViewPtr sparkHeld = player.GetEntries().front().effect;
    EXPECT_TRUE(player.RemoveAllEffect());
    EXPECT_TRUE(player.GetEntries().empty());
    const long sparkFrame = sparkHeld->GetCurrentFrame();
    Run(300);
    EXPECT_EQ(sparkHeld->GetCurrentFrame(), sparkFrame);
}

TEST_F(AnimateTest, AnEndedEffectGivesWayToItsFollowOnsAtItsOffset) {
    MagicObjectConfig& row = AddMagic("bolt", 1);
    row.playCount = 1;
    row.endEffects = {"spark", "", "smoke"};
    AddMagic("spark", 2).playCount = 1;
    AddMagic("smoke", 3).playCount = 1;
    AddMagic("glow", 2).playCount = -1;
    XAniPlayer player;
    ASSERT_TRUE(player.AddEffect("glow", 0, XPoint(1, 1), 1.0f, 0));
    ASSERT_TRUE(player.AddEffect("bolt", 0, XPoint(7, 8), 1.0f, 0));
    player.OnDraw(Canvas(), XPoint(0, 0), nullptr);
    Run(10);
    std::vector<std::string> seen;  // the entries after each interval
    for (int k = 0; k < 8; ++k) {
        Run(100);
        player.OnDraw(Canvas(), XPoint(0, 0), nullptr);
        std::string line;
        for (const tagAniMagicInfo& e : player.GetEntries())
            line += e.effect->GetResID() + "@" + std::to_string(e.offset.x) + "," + std::to_string(e.offset.y) + " ";
        seen.push_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "glow@1,1 bolt@7,8 ",
                        "glow@1,1 bolt@7,8 ",
                        "glow@1,1 spark@7,8 smoke@7,8 ",  // appended in the row's order, then bolt is gone
                        "glow@1,1 spark@7,8 smoke@7,8 ",
                        "glow@1,1 spark@7,8 smoke@7,8 ",
                        "glow@1,1 smoke@7,8 ",  // the two-frame spark is over first
                        "glow@1,1 ",
                        "glow@1,1 ",
                    }));
    // Each follow-on was also started where its effect was (the effect's own doing).
    ASSERT_EQ(map.added.size(), 2u);

    // An ended effect the player does not hold is ignored; an empty follow-on adds nothing.
    player.OnMagicPlayOver(boost::dynamic_pointer_cast<IAnimationView>(map.added[0]));
    player.AddEndMagicObject(AnimationViewPtr(), player.GetEntries().front().effect);
    EXPECT_EQ(player.GetEntries().size(), 1u);
}

TEST_F(AnimateTest, AnEffectOutlivingItsPlayerNoLongerReportsToIt) {
    MagicObjectConfig& row = AddMagic("bolt", 2);
    row.playCount = 1;
    row.endEffects = {"spark"};
    AddMagic("spark", 2);
    AnimationViewPtr held;
    {
        XAniPlayer player;
        ASSERT_TRUE(player.AddEffect("bolt", 0, XPoint(), 1.0f, 0));
        held = player.GetEntries().front().effect;
        player.OnDraw(Canvas(), XPoint(), nullptr);
        Run(10);
    }
    const long frame = held->GetCurrentFrame();
    Run(500);
    EXPECT_EQ(held->GetCurrentFrame(), frame) << "the player's end stopped it";
    EXPECT_EQ(held->GetListener(), nullptr);
    // Somebody starts it again and it runs to its end: no report reaches the freed player.
    held->OnEnterViewport(true);
    held->OnDraw(Canvas(), XPoint(), 4);
    Run(1000);
    EXPECT_EQ(map.removed.size(), 1u) << "it ended";
    EXPECT_EQ(map.added.size(), 1u) << "its follow-on started";
}

TEST_F(AnimateTest, ItemSlotsAndProgressTailsDrawTheirEffects) {
    AddMagic("ring", 2).playCount = -1;
    AddMagic("tail", 2).playCount = -1;
    XWindowPtr bag = sys->Load("Data/Forms/Bag.scp",
                               "Object Bag:window = 1\n{\nrect = 100,100,300,200\nwith_v_scroll = 1\n"
                               "Object Slot:itemviewbox = 2\n{\nerect = 10,20,40,40\n}\n"
                               "Object Bar:ProgressBar = 3\n{\nerect = 10,60,100,20\nBarBitmap = pic/bar.png\n"
                               "pos = 25\ntailAni = tail\ntailAniOffset = 2,3\n}\n"
                               "Object Lost:ProgressBar = 4\n{\nerect = 10,90,100,20\ntailAni = nowhere\n}\n}\n");
    ASSERT_TRUE(bag);
    XItemViewBox* slot = Find<XItemViewBox>(bag, "Slot");
    XProgressBar* bar = Find<XProgressBar>(bag, "Bar");
    ASSERT_TRUE(slot && bar);
    EXPECT_TRUE(Find<XProgressBar>(bag, "Lost")->GetTailEffect().GetEntries().empty());

    // A slot draws its effects over itself at its centre plus their offsets, clipped to the
    // scrolling parent; off-screen the clip is empty.
    EXPECT_FALSE(slot->AddEffect("nowhere", -1, XPoint(), 1.0f, 0));
    ASSERT_TRUE(slot->AddEffect("ring", -1, XPoint(3, 4), 1.0f, 0));
    ASSERT_TRUE(slot->AddEffect("tail", -1, XPoint(), 1.0f, 0));
    ASSERT_TRUE(slot->GetParentScrolls());
    EXPECT_EQ(Paint(slot), (std::vector<std::string>{"ring 0@133,144", "tail 0@130,140"}));
    MagicObject* ring = Magic(slot->GetEffects().GetEntries().front().effect);
    EXPECT_EQ(Corners(ring->GetDrawCxt().clip), Corners(bag->GetWindowXRect()));
    g_isScreenShot = true;
    Paint(slot);
    g_isScreenShot = false;
    EXPECT_EQ(Corners(ring->GetDrawCxt().clip), Corners(XRect()));
    EXPECT_TRUE(slot->RemoveEffect("ring"));
    EXPECT_EQ(Paint(slot), (std::vector<std::string>{"tail 0@130,140"}));
    EXPECT_TRUE(slot->RemoveAllEffect());
    EXPECT_TRUE(Paint(slot).empty());

    // The tail sits at the leading edge of the filled part (a quarter of 110 to 210), moved by
    // its offset; it follows the position.
    ASSERT_EQ(bar->GetTailEffect().GetEntries().size(), 1u);
    EXPECT_EQ(Paint(bar), (std::vector<std::string>{"tail 0@137,173"}));
    bar->SetPos(50);
    EXPECT_EQ(Paint(bar), (std::vector<std::string>{"tail 0@162,173"}));
    bar->SetIsReverseShow(true);
    bar->SetPos(25);
    EXPECT_EQ(Paint(bar), (std::vector<std::string>{"tail 0@187,173"}));
}
