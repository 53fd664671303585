// Head animations on the stepped clock: the creature's queue, the appear and disappear
// sequences, the row's layout over the head and its shared background magic.
#include "MagicTestSupport.h"

#include <algorithm>
#include <sstream>

#include "Magic/HeadAniObject.h"
#include "SrcClient/WndSys/WndTestSupport.h"

using namespace magictest;

namespace {

// These tests queue head animations on one creature, step the clock and check when each begins,
// how it changes and where it is drawn. Info goes in through the creature's list, the creature's
// queue begins the entries in turn, and from then on each animation steps on a timer of its own.
// The fixture hands out raw pointers into that list, so a pointer is good only while its animation
// is still listed. The background magic belongs to the display manager singleton, which outlives a
// test, so teardown drops it while the time axis is still set.
class HeadAniTest : public MagicTest {
protected:
    void SetUp() override {
        MagicTest::SetUp();
        orc = MakeOrc();
        ASSERT_TRUE(orc);
    }
    void TearDown() override {
        orc.reset();
        DisplayMgr::GetInstance()->GetHeadAniBackMagicObject("none");  // drops the shared background
        MagicTest::TearDown();
    }
    // Compares addresses only and never reads through the pointer, so it can be asked about an
    // animation that has already been deleted.
    bool Alive(HeadAniObject* ani) {
        const auto& all = orc->GetHeadAniList();
        return std::find(all.begin(), all.end(), ani) != all.end();
    }
    // New animations go to the end of the list, so the last entry is the one just added. The list
    // keeps ownership.
    HeadAniObject* Queue(HeadAniInfo info) {
        orc->AddHeadAni(&info);
        return orc->GetHeadAniList().back();
    }
    // Runs the clock until the animation has begun and its timer has taken its first slot.
    HeadAniObject* Begun(HeadAniObject* ani) {
        // The wait is capped at 1000 ms, so an animation that never begins gives failed
        // expectations later instead of a hang. The extra 10 ms after it line up the following
        // runs of 100 ms with one step each.
        for (int t = 0; t < 1000 && !ani->IsStarted(); t += 10) Run(10);
        Run(10);
        return ani;
    }
    boost::shared_ptr<CreatureView> orc;
};

TEST_F(HeadAniTest, QueuedAnimationsBeginOneEvery150Ms) {
    const size_t idle = axis.LiveTimerCount();
    HeadAniInfo info;
    // A null info adds nothing: the three infos and the flow text alone make up the four entries.
    orc->AddHeadAni(nullptr);
    for (int k = 0; k < 3; ++k) orc->AddHeadAni(&info);
    orc->AddFlowText();
    ASSERT_EQ(orc->GetHeadAniList().size(), 4u);
    EXPECT_EQ(orc->GetHeadAniQueueSize(), 4u);
    std::vector<int> begun;
    for (int t = 10; t <= 800; t += 10) {
        Run(10);
        // Starts at the first entry not yet recorded and stops at one that has not begun, so each
        // gets a single time and they must begin in list order. The queue's timer takes its first
        // slot at 10 ms, so the first begins at 10 + 150 = 160 and the next at 310.
        for (size_t k = begun.size(); k < 4 && orc->GetHeadAniList()[k]->IsStarted(); ++k) begun.push_back(t);
    }
    EXPECT_EQ(begun, (std::vector<int>{160, 310, 460, 610}));
    EXPECT_EQ(orc->GetHeadAniQueueSize(), 0u);
    EXPECT_EQ(axis.LiveTimerCount(), idle + 4) << "the queue's timer stopped; each animation steps";

    // Leaving the viewport deletes them all and their timers.
    orc->OnEnterViewport(false);
    EXPECT_TRUE(orc->GetHeadAniList().empty());
    EXPECT_EQ(axis.LiveTimerCount(), idle);
}

TEST_F(HeadAniTest, AppearAndDisappearStepsEveryTenthOfASecond) {
    enum Value { SCALE, ALPHA };
    // Each case names only the fields that differ from a default info. The setters capture
    // nothing, which lets them convert to the plain function pointer taken here.
    auto with = [](void (*set)(HeadAniInfo&)) {
        HeadAniInfo info;
        set(info);
        return info;
    };
    const struct {
        const char* name;
        HeadAniInfo info;
        Value value;
        // The value after each 100 ms, with "gone" once the animation has left the list. For alpha
        // from 100 at 60 a step: 160, 220, then 280 is cut to 255. Fading from 255 by 50 reaches 5
        // after five steps, and the sixth would pass 0, so the animation is deleted.
        std::vector<std::string> steps;
    } cases[] = {
        {"appear scale clamps at 1", with([](HeadAniInfo& i) {
             i.scale = 0.5f;
             i.scaleSpeed = 0.1f;
         }),
         SCALE, {"0.6", "0.7", "0.8", "0.9", "1", "1", "1", "1"}},
        {"appear alpha clamps at 255", with([](HeadAniInfo& i) {
             i.alpha = 100;
             i.alphaSpeed = 60;
         }),
         ALPHA, {"160", "220", "255", "255"}},
        {"disappear alpha ends at 0", with([](HeadAniInfo& i) {
             i.existTime = 0;
             i.disappearAlphaSpeed = -50;
         }),
         ALPHA, {"205", "155", "105", "55", "5", "gone"}},
        {"disappear scale ends at 0", with([](HeadAniInfo& i) {
             i.existTime = 0;
             i.disappearScaleSpeed = -0.4f;
         }),
         SCALE, {"0.6", "0.2", "gone"}},
        {"vanish after the exist time", with([](HeadAniInfo& i) {
             // 350 ms lies between two steps: the looks at 100, 200 and 300 ms still find the
             // animation, and the one at 400 ms does not.
             i.existTime = 350;
             i.disappearType = HAD_VANISH;
         }),
         ALPHA, {"255", "255", "255", "gone"}},
        {"defaults never end by themselves", HeadAniInfo(), SCALE, std::vector<std::string>(30, "1")},
        {"another type keeps its last look", with([](HeadAniInfo& i) {
             i.existTime = 0;
             i.disappearType = 3;
             i.disappearAlphaSpeed = -100;
         }),
         ALPHA, std::vector<std::string>(10, "255")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadAniObject* ani = Begun(Queue(c.info));
        std::vector<std::string> seen;
        for (size_t k = 0; k < c.steps.size(); ++k) {
            Run(100);
            // This must come before the info is read, because the step just run may have deleted
            // the animation.
            if (!Alive(ani)) {
                seen.push_back("gone");
                break;
            }
            // Default stream precision rounds to six digits, so a scale summed up in floats still
            // prints as "0.7".
            std::ostringstream v;
            if (c.value == SCALE)
                v << ani->GetInfo().scale;
            else
                v << ani->GetInfo().alpha;
            seen.push_back(v.str());
        }
        EXPECT_EQ(seen, c.steps);
        // Some cases never end by themselves. Emptying the list keeps them from stepping on during
        // the next case.
        orc->RemoveAllHeadAni();
    }
}

TEST_F(HeadAniTest, RowIsCentredOverTheHeadDriftsAndKeepsItsPlace) {
    MagicObjectConfig& back = AddMagic("glow", 2);
    back.picOffset = XPoint(4, 4);
    HeadAniInfo info;
    info.pictures.resize(3);
    const struct {
        const char* name;
        int w, h;
    } digits[] = {{"num/1.png", 10, 20}, {"num/2.png", 12, 30}, {"num/3.png", 8, 10}};
    // The widths add up to 30 and the tallest picture is 30, which are the two sizes used in the
    // layout below.
    for (int k = 0; k < 3; ++k) {
        info.pictures[k].path = digits[k].name;
        info.pictures[k].pic = MakePic(digits[k].name, digits[k].w, digits[k].h);
    }
    info.xSpeed = 2.0f;
    info.ySpeed = -3.0f;
    info.effectMark = "glow";
    RecordingCanvas canvas;
    HeadAniObject* ani = Queue(info);
    // A draw before the beginning must not fix the layout either, since the row's place is settled
    // once, by the first draw after it.
    orc->OnDrawTopmostObject(&canvas, XPoint(0, 0), 0);
    EXPECT_TRUE(canvas.draws.empty()) << "nothing before it begins";
    EXPECT_FALSE(ani->IsLaidOut());
    Begun(ani);
    Run(200);  // two drift steps

    XPoint screen;
    map.TileToScreen(orc->GetTile(), screen);
    // Half the row's width to the left of the creature, and the row's height above its head, which
    // is 120 over the tile for this orc.
    const int left = screen.x - 30 / 2, top = screen.y - 120 - 30;
    orc->OnDrawTopmostObject(&canvas, XPoint(0, 0), 0);
    EXPECT_TRUE(ani->IsLaidOut());
    // The stored position is the place without drift. The drift of two steps, 2 * 2 = 4 and 2 * -3
    // = -6, is added only when drawing, as the row below shows. Lower pictures are centred in the
    // height of 30: the one 20 tall sits 5 down, the one 10 tall 10 down.
    EXPECT_EQ(ani->GetInfo().position, XPoint(left, top));
    const std::vector<std::string> row = {
        "pic num/1.png " + std::to_string(left + 4) + "," + std::to_string(top - 6 + 5) + " 10x20 clip=0,0,0,0",
        "pic num/2.png " + std::to_string(left + 14) + "," + std::to_string(top - 6) + " 12x30 clip=0,0,0,0",
        "pic num/3.png " + std::to_string(left + 26) + "," + std::to_string(top - 6 + 10) + " 8x10 clip=0,0,0,0",
    };
    EXPECT_EQ(canvas.draws, row);
    // The background is drawn after the pictures at the right end of the row.
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().part, "glow");
    // Right end of the row at 30, plus the drift of 4, less the magic's own picture offset of 4.
    EXPECT_EQ(XPoint(draws.back().x, draws.back().y), XPoint(left + 30 + 4 - 4, top - 6 - 4));

    // The row stays where it was laid out when the creature walks on.
    orc->SetTileOffset(XPoint(40, 20));
    canvas.draws.clear();
    orc->OnDrawTopmostObject(&canvas, XPoint(0, 0), 0);
    EXPECT_EQ(canvas.draws, row);

    // One background per id, started once; "" asks for none and keeps it.
    boost::shared_ptr<MagicObject> shared = display.GetHeadAniBackMagicObject("glow");
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->IsPlaying());
    EXPECT_EQ(display.GetHeadAniBackMagicObject("glow"), shared);
    EXPECT_FALSE(display.GetHeadAniBackMagicObject(""));
    EXPECT_EQ(display.GetHeadAniBackMagicObject("glow"), shared);
    EXPECT_FALSE(display.GetHeadAniBackMagicObject("404"));
    // The first background is still held by the local pointer, so the new one cannot get the same
    // address and the comparison means something.
    EXPECT_NE(display.GetHeadAniBackMagicObject("glow"), shared) << "a new background after another id";
}

}  // namespace
