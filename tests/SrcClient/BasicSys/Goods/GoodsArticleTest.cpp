// Goods with a real icon: the throw heights tick by tick, the layer after the throw, the
// hit test, the world box over the drawn icon, and where the attached effect is drawn.
#include <gtest/gtest.h>

#include <cstring>

#include "Display/DisplayConfig.h"
#include "Goods/GoodsArticle.h"
#include "IDisplayMgr.h"
#include "Magic/MagicObject.h"
#include "SrcClient/BasicSys/Map/FakeMapView.h"
#include "SrcKernel/Render/texture/TextureFixtures.h"
#include "WCanvas.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"
#include "support/ScriptTestHost.h"

using namespace texfix;

namespace {

// Builds one goods article from an 8 by 6 green icon and checks it while thrown, when hit, when
// drawn and with its effect. The fixture writes the icon, points the global services at a fake map
// and a fake display, and Gem() creates the article and puts it on tile (12, 12). The fake display
// hands out one recording group, so an effect draw ends as a stored point, while the icon itself
// is checked by reading pixels back. Throw ticks are sent by hand, so heights don't depend on real
// time.
const gltest::Rgba kGreen{0, 255, 0, 255};

// The effect's group records where it is drawn.
class PointGroup : public AniGroup {
public:
    // No animation file stands behind this group, so it has to mark itself ready.
    PointGroup() : AniGroup("spark", "spark") { SetResourceState(RS_READY); }
    void DrawByFrame(ICanvas*, int x, int y, int, XDrawCxt*) override { at.push_back(XPoint(x, y)); }
    std::vector<XPoint> at;
};

class EffectDisplay : public IDisplayMgr {
public:
    boost::shared_ptr<IMapItemView> CreateItem(enMapItemClassID, basic_buffer&) override { return {}; }
    MagicObjectConfig* GetMagicConfig(const std::string& id) override { return id == row.id ? &row : nullptr; }
    boost::shared_ptr<AniGroup> RequestEffect(const std::string& id, bool) override {
        return id == row.id ? group : boost::shared_ptr<AniGroup>();
    }
    MagicObjectConfig row;
    // Kept under its concrete type so that a test can read the points. Requests for the row's id
    // share this one group, so its points add up over draws.
    boost::shared_ptr<PointGroup> group{new PointGroup};
};

class GoodsTest : public TextureFileTest {
protected:
    void SetUp() override {
        TextureFileTest::SetUp();
        if (IsSkipped()) return;
        view.coord.Create(2048, 1024);
        services.mapView = &view;
        services.displayMgr = &display;
        display.row.id = "spark";
        display.row.aniPath = "x";
        // The old global is saved before it is replaced, and the services are filled in first, so
        // code that goes through gp finds the map and the display.
        previous = gp;
        gp = &global;
        ResourceMgr::GetInstance();
        WriteGameFile("Data/Interfaces/Icon/gem.png", Png(8, 6, kGreen));
        ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
    }
    void TearDown() override {
        // After a skipped SetUp previous is still null, and putting it back would wipe the global
        // pointer.
        if (!IsSkipped()) {
            gp = previous;
            ResourceLoadThread::GetInstance()->SetSyncLoadMode(false);
            ResourceMgr::GetInstance()->Release();
        }
        TextureFileTest::TearDown();
    }
    boost::shared_ptr<GoodsArticle> Gem() {
        boost::shared_ptr<GoodsArticle> g(new GoodsArticle);
        SCreateArticleContext ctx;
        std::strcpy(ctx.ResID, "gem");
        ctx.effectId = "spark";
        EXPECT_TRUE(g->Create(&ctx));
        g->NotifyTileChanged(XPoint(12, 12), &view);
        return g;
    }

    FakeMapView view;
    EffectDisplay display;
    ScriptTestServices services;
    ScriptTestGlobal global{&services};
    IClientGlobal* previous = nullptr;
};

TEST_F(GoodsTest, ThrowArcsThroughItsHeightsAndLandsOnTheUpperLayer) {
    boost::shared_ptr<GoodsArticle> gem = Gem();
    EXPECT_EQ(gem->GetLayerValue(), 38u);
    ASSERT_TRUE(gem->PlayThrowGoodsAni());
    ASSERT_TRUE(gem->IsThrowing());
    EXPECT_EQ(gem->GetAnchor(), XPoint(4, 3));
    EXPECT_FALSE(gem->HitTest(gem->GetPreciseWorld()));  // not while in the air
    std::vector<int> heights;
    for (int k = 0; k < 10; ++k) {
        gem->OnTimer(GoodsArticle::kTimer);
        heights.push_back(gem->GetThrowHeight());
    }
    // The values fit 6 * k * (10 - k) for k = 0 to 9: k = 1 gives 54 and k = 5 the peak of 150.
    // The first tick is still on the ground, and the tenth reports 54 and already ends the throw.
    EXPECT_EQ(heights, (std::vector<int>{0, 54, 96, 126, 144, 150, 144, 126, 96, 54}));
    EXPECT_FALSE(gem->IsThrowing());
    EXPECT_EQ(gem->GetLayerValue(), 50u);
}

TEST_F(GoodsTest, HitTestAndWorldBoxCoverTheDrawnIcon) {
    boost::shared_ptr<GoodsArticle> gem = Gem();
    gem->RequestRes();
    const XPoint at = gem->GetPreciseWorld();
    const struct {
        int dx, dy;
        bool hit;
    } cases[] = {{0, 0, true}, {-4, -3, true}, {3, 2, true}, {4, 0, false}, {0, 3, false}, {-5, 0, false}};
    // The right and bottom edges are outside: with anchor (4, 3), dx runs from -4 to 3 and dy from
    // -3 to 2.
    for (const auto& c : cases) EXPECT_EQ(gem->HitTest(XPoint(at.x + c.dx, at.y + c.dy)), c.hit) << c.dx << "," << c.dy;
    // Drawn with its top-left at the point minus the anchor; the world box is the same place.
    const XRect box = gem->GetWorldBoundingBox();
    EXPECT_EQ((std::vector<long>{long(box.left), long(box.top), long(box.right), long(box.bottom)}),
              (std::vector<long>{at.x - 4L, at.y - 3L, at.x + 4L, at.y + 3L}));

    WCanvas screen;
    gem->OnDraw(&screen, XPoint(20, 10), 4);
    Reread();
    // The top-left lands at (20 - 4, 10 - 3) = (16, 7). Rows are read back from the bottom, so y =
    // 7 becomes kH - 1 - 7.
    EXPECT_TRUE(Near("top-left", At(16, kH - 1 - 7), kGreen));
    EXPECT_TRUE(Near("outside", At(15, kH - 1 - 7), gltest::kBlack));
}

TEST_F(GoodsTest, AttachedEffectIsDrawnByTheAnchorsXAndY) {
    boost::shared_ptr<GoodsArticle> gem = Gem();
    gem->RequestRes();
    gem->ShowAttachAni(true);
    boost::shared_ptr<MagicObject> effect = gem->GetEffect();
    ASSERT_TRUE(effect);
    gem->ShowAttachAni(true);
    EXPECT_EQ(gem->GetEffect(), effect);  // reused
    WCanvas screen;
    gem->OnDrawTopmostObject(&screen, XPoint(100, 50), 4);
    ASSERT_EQ(display.group->at.size(), 1u);
    // The two axes differ in sign: the anchor (4, 3) is added to x but taken from y, giving (104,
    // 47).
    EXPECT_EQ(display.group->at[0], XPoint(100 + 4, 50 - 3));
}

}  // namespace
