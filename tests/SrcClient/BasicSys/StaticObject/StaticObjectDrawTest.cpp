// Static objects drawn on a real canvas: the picture of their table row, placed by the
// anchor and the anchor offset, requested on entering the viewport and dropped on leaving.
#include <gtest/gtest.h>

#include <cstring>

#include "Display/DisplayMgr.h"
#include "SrcKernel/Render/texture/TextureFixtures.h"
#include "StaticObject/StaticObject.h"
#include "WCanvas.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"
#include "script/ScriptUpdateManager.h"

using namespace texfix;

namespace {

const gltest::Rgba kRed{255, 0, 0, 255};

class StaticObjectDrawTest : public TextureFileTest {
protected:
    void TearDown() override {
        if (!IsSkipped()) {
            ScriptUpdateManager::GetInstance()->UnRegisterSink("Data/Configs/Static.txt", DisplayMgr::GetInstance());
            ResourceLoadThread::GetInstance()->SetSyncLoadMode(false);
            ResourceMgr::GetInstance()->Release();
        }
        TextureFileTest::TearDown();
    }
    gltest::Rgba CanvasAt(int x, int y) { return At(x, kH - 1 - y); }
};

TEST_F(StaticObjectDrawTest, DrawsItsPictureWithTheAnchorOnThePoint) {
    ResourceMgr::GetInstance();  // the requester the tables load through
    WriteGameFile("Data/Pic/tree.png", Png(4, 3, kRed));
    std::string head(8, '\t');
    WriteGameFile("Data/Configs/Static.txt", "h" + head + "\nc" + head + "\ns\ttree\tData\\Pic\\tree.png\t2,1\t0\t\t\t0\t\n");
    ASSERT_TRUE(ScriptUpdateManager::GetInstance()->LoadScript("Data/Configs/Static.txt", DisplayMgr::GetInstance()));

    SStaticObjectCreateContext ctx;
    std::strcpy(ctx.ResID, "tree");
    ctx.anchorOffsetX = 1;
    ctx.anchorOffsetY = -2;
    StaticObject tree;
    ASSERT_TRUE(tree.Create(&ctx));
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
    ASSERT_TRUE(tree.OnEnterViewport(true));
    ASSERT_TRUE(tree.GetResourceObject());
    EXPECT_EQ(tree.GetLocalBoundingBox().Width(), 4);
    EXPECT_EQ(tree.GetLocalBoundingBox().Height(), 3);

    WCanvas screen;
    tree.OnDraw(&screen, XPoint(20, 10), 0);
    Reread();
    // Top-left at (20 - 2 - 1, 10 - 1 + 2).
    EXPECT_TRUE(Near("top-left", CanvasAt(17, 11), kRed));
    EXPECT_TRUE(Near("bottom-right", CanvasAt(20, 13), kRed));
    EXPECT_TRUE(Near("left of it", CanvasAt(16, 11), gltest::kBlack));
    EXPECT_TRUE(Near("above it", CanvasAt(17, 10), gltest::kBlack));

    ASSERT_TRUE(tree.SetSelected(true));
    EXPECT_EQ(tree.GetFlag() & StaticObject::kSelectedBits, StaticObject::kSelectedBits);
    EXPECT_TRUE(tree.OnEnterViewport(false));
    EXPECT_FALSE(tree.GetResourceObject()) << "off-screen scenery holds no picture";
    EXPECT_EQ(tree.GetFlag() & StaticObject::kSelectedBits, 0u) << "leaving the viewport clears the selection";
    EXPECT_TRUE(tree.OnEnterViewport(true)) << "entering again requests the picture anew";
}

}  // namespace
