// Screen magics of the screen-effect manager: made through the display manager, played
// on the timer axis, drawn at their screen position in their pass, removed by id or by
// their own end; and a fade window bound to a map item.
#include "SrcClient/BasicSys/Magic/MagicTestSupport.h"

#include "ScreenEffect/ScreenEffect.h"

using namespace magictest;

namespace {

class ScreenMagicTest : public MagicTest {
protected:
    void TearDown() override {
        Mgr()->Clear();
        MagicTest::TearDown();
    }
    static ScreenEffectMgr* Mgr() { return ScreenEffectMgr::GetInstance(); }
    boost::shared_ptr<MagicObject> Listed(size_t i) { return Mgr()->GetMagics().at(i).magic; }
    // Where each magic of the pass was drawn: "id x,y frame".
    std::vector<std::string> Drawn(bool pass) {
        draws.clear();
        Mgr()->OnDraw(Canvas(), pass);
        std::vector<std::string> out;
        for (const DrawCall& d : draws)
            out.push_back(d.part + " " + std::to_string(d.x) + "," + std::to_string(d.y) + " " + std::to_string(d.frame));
        return out;
    }
};

TEST_F(ScreenMagicTest, MagicPlaysAtItsScreenPositionInItsPass) {
    AddMagic("glow", 3);
    AddMagic("ring", 2);
    EXPECT_FALSE(Mgr()->AddEffect("none", XPoint(1, 1), true));
    EXPECT_TRUE(host.trace.Has(TL_ERROR, "no magic \"none\""));
    EXPECT_TRUE(Mgr()->GetMagics().empty());

    ASSERT_TRUE(Mgr()->AddEffect("glow", XPoint(200, 100), true));
    ASSERT_TRUE(Mgr()->AddEffect("ring", XPoint(40, 30), false));
    ASSERT_EQ(Mgr()->GetMagics().size(), 2u);
    const boost::shared_ptr<MagicObject> glow = Listed(0);
    EXPECT_EQ(glow->GetListener(), Mgr());
    EXPECT_EQ(glow->GetPlayNum(), -1) << "screen magics loop until removed";
    const XPoint a = glow->GetAnchor();
    EXPECT_EQ(Drawn(true), (std::vector<std::string>{"glow " + std::to_string(200 - a.x) + "," +
                                                     std::to_string(100 - a.y) + " 0"}));
    // The frame timer started with the entry: the frames step on the axis.
    Run(110);
    EXPECT_EQ(glow->GetCurrentFrame(), 1);
    Run(300);
    EXPECT_EQ(glow->GetCurrentFrame(), 1) << "looped back after frame 2";
    const XPoint r = Listed(1)->GetAnchor();
    EXPECT_EQ(Drawn(false), (std::vector<std::string>{"ring " + std::to_string(40 - r.x) + "," +
                                                      std::to_string(30 - r.y) + " 0"}));
}

TEST_F(ScreenMagicTest, RemovingByIdStopsTheFirstOfThatId) {
    AddMagic("glow", 3);
    AddMagic("ring", 2);
    ASSERT_TRUE(Mgr()->AddEffect("glow", XPoint(10, 10), true));
    ASSERT_TRUE(Mgr()->AddEffect("ring", XPoint(20, 20), true));
    ASSERT_TRUE(Mgr()->AddEffect("glow", XPoint(30, 30), true));
    const boost::shared_ptr<MagicObject> first = Listed(0), last = Listed(2);
    EXPECT_EQ(Drawn(true).size(), 3u);  // the first draw loads the animations
    EXPECT_FALSE(Mgr()->RemoveEffect(std::string("none")));
    ASSERT_TRUE(Mgr()->RemoveEffect(std::string("glow")));
    ASSERT_EQ(Mgr()->GetMagics().size(), 2u);
    EXPECT_EQ(Listed(0)->GetResID(), "ring");
    EXPECT_EQ(Listed(1), last);
    // The removed one no longer plays nor reports to the manager.
    EXPECT_EQ(first->GetListener(), nullptr);
    Run(110);
    EXPECT_EQ(first->GetCurrentFrame(), 0);
    EXPECT_EQ(last->GetCurrentFrame(), 1);
    // Removing fades by group leaves the magics.
    ScreenEffectFadeContext c;
    ASSERT_TRUE(Mgr()->AddEffect(SET_FADE, &c, 5, true));
    Mgr()->RemoveEffect(5);
    EXPECT_TRUE(Mgr()->GetEffects().empty());
    EXPECT_EQ(Mgr()->GetMagics().size(), 2u);
}

// Two magics of one id: the end of the second takes out its own entry, not the first.
TEST_F(ScreenMagicTest, EndedMagicLeavesWithItsOwnEntry) {
    AddMagic("glow", 3);
    ASSERT_TRUE(Mgr()->AddEffect("glow", XPoint(10, 10), true));
    ASSERT_TRUE(Mgr()->AddEffect("glow", XPoint(30, 30), true));
    const boost::shared_ptr<MagicObject> first = Listed(0), second = Listed(1);
    EXPECT_EQ(Drawn(true).size(), 2u);
    second->OnMagicEnd();
    ASSERT_EQ(Mgr()->GetMagics().size(), 1u);
    EXPECT_EQ(Listed(0), first);
    Run(110);
    EXPECT_EQ(first->GetCurrentFrame(), 1) << "the first keeps playing";
    EXPECT_EQ(second->GetCurrentFrame(), 0) << "the ended one is stopped";
    EXPECT_FALSE(second->GetResourceObject()) << "and has dropped its animation";
    first->OnMagicEnd();
    EXPECT_TRUE(Mgr()->GetMagics().empty());
    EXPECT_TRUE(Drawn(true).empty());
}

TEST_F(ScreenMagicTest, BoundFadeWindowFollowsItsItemOnScreen) {
    AddMagic("glow", 3);
    boost::shared_ptr<MagicObject> item = Make("glow");
    item->NotifyTileChanged(XPoint(10, 10), &map);
    ScreenEffectFadeContext c;
    c.window = XRect(100, 100, 300, 200);
    boost::shared_ptr<IScreenEffect> e = Mgr()->AddEffect(SET_FADE, &c, 0, true);
    ASSERT_TRUE(e);
    ScreenFadeEffect* fade = static_cast<ScreenFadeEffect*>(e.get());
    e->BindMapItem(boost::shared_ptr<IMapItemView>());  // nothing to follow
    item->SetTileOffset(XPoint(5, 5));
    e->OnDraw(nullptr);
    EXPECT_EQ(Corners(fade->GetWindow()), (std::vector<long>{100, 100, 300, 200}));
    e->BindMapItem(item);
    item->SetTileOffset(XPoint(37, 5));  // 32 pixels right
    e->OnDraw(nullptr);
    EXPECT_EQ(Corners(fade->GetWindow()), (std::vector<long>{132, 100, 332, 200}));
    item->SetTileOffset(XPoint(37, -11));
    e->OnDraw(nullptr);
    EXPECT_EQ(Corners(fade->GetWindow()), (std::vector<long>{132, 84, 332, 184}));
}

}  // namespace
