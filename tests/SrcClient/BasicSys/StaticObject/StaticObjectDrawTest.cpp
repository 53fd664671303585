// Static objects drawn on a real canvas: the picture of their table row, placed by the
// anchor and the anchor offset, requested on entering the viewport and dropped on leaving.
#include <gtest/gtest.h>

#include <cstring>

#include "Display/DisplayMgr.h"
#include "ITTFont.h"
#include "SrcClient/BasicSys/Map/FakeMapView.h"
#include "support/ScriptTestHost.h"
#include "SrcKernel/Render/texture/TextureFixtures.h"
#include "StaticObject/StaticObject.h"
#include "WCanvas.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"
#include "script/ScriptUpdateManager.h"
#include "support/FixedFont.h"

using namespace texfix;

namespace {

const gltest::Rgba kRed{255, 0, 0, 255};

// Every character 6 pixels wide, lines 10 high.
// A real canvas that also keeps the texts and boxes drawn on it.
class LabelCanvas : public WCanvas {
public:
    // Keeps the text and its place without painting it, so the label checks compare strings and
    // points, not pixels. Returning true reports the text as drawn.
    bool DrawString(ITTFont*, int x, int y, const char* text, WPixel, int) override {
        texts.push_back(text);
        at.push_back(XPoint(x, y));
        return true;
    }
    // Notes the rectangle before handing it on, so the box is still painted on the real canvas.
    bool DrawBox(const XRect& r, WPixel c, unsigned long u, int a) override {
        boxes.push_back(r);
        return WCanvas::DrawBox(r, c, u, a);
    }
    std::vector<std::string> texts;
    std::vector<XPoint> at;
    std::vector<XRect> boxes;
};

class StaticObjectDrawTest : public TextureFileTest {
protected:
    // The three managers are singletons that outlive the test, so the table sink, the synchronous
    // loading and the held resources are undone here. After a skip the body has not run and there
    // is nothing to undo.
    void TearDown() override {
        if (!IsSkipped()) {
            ScriptUpdateManager::GetInstance()->UnRegisterSink("Data/Configs/Static.txt", DisplayMgr::GetInstance());
            ResourceLoadThread::GetInstance()->SetSyncLoadMode(false);
            ResourceMgr::GetInstance()->Release();
        }
        TextureFileTest::TearDown();
    }
    // Canvas rows count down from the top while At counts up from the bottom, so row 0 is read at
    // kH - 1.
    gltest::Rgba CanvasAt(int x, int y) { return At(x, kH - 1 - y); }
};

TEST_F(StaticObjectDrawTest, DrawsItsPictureWithTheAnchorOnThePoint) {
    ResourceMgr::GetInstance();  // the requester the tables load through
    WriteGameFile("Data/Pic/tree.png", Png(4, 3, kRed));
    // Eight tabs make nine columns, as many as the data row has. The head row and the comment row
    // both have to stand before the first data row.
    std::string head(8, '\t');
    WriteGameFile("Data/Configs/Static.txt", "h" + head + "\nc" + head + "\ns\ttree\tData\\Pic\\tree.png\t2,1\t0\t\t\t0\t\n");
    ASSERT_TRUE(ScriptUpdateManager::GetInstance()->LoadScript("Data/Configs/Static.txt", DisplayMgr::GetInstance()));

    SStaticObjectCreateContext ctx;
    std::strcpy(ctx.ResID, "tree");
    ctx.anchorOffsetX = 1;
    ctx.anchorOffsetY = -2;
    StaticObject tree;
    ASSERT_TRUE(tree.Create(&ctx));
    // With synchronous loading the picture is there when OnEnterViewport returns, so the next
    // lines can ask for its size without waiting for the loader thread.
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
    // The picture is 4 by 3, so its last pixel is (17 + 3, 11 + 2). The two black pixels next to
    // the top-left corner show that it starts exactly there.
    EXPECT_TRUE(Near("bottom-right", CanvasAt(20, 13), kRed));
    EXPECT_TRUE(Near("left of it", CanvasAt(16, 11), gltest::kBlack));
    EXPECT_TRUE(Near("above it", CanvasAt(17, 10), gltest::kBlack));

    ASSERT_TRUE(tree.SetSelected(true));
    EXPECT_EQ(tree.GetFlag() & StaticObject::kSelectedBits, StaticObject::kSelectedBits);
    // False means leaving: the picture and the selection bits go together, and the call still
    // answers true.
    EXPECT_TRUE(tree.OnEnterViewport(false));
    EXPECT_FALSE(tree.GetResourceObject()) << "off-screen scenery holds no picture";
    EXPECT_EQ(tree.GetFlag() & StaticObject::kSelectedBits, 0u) << "leaving the viewport clears the selection";
    EXPECT_TRUE(tree.OnEnterViewport(true)) << "entering again requests the picture anew";

    // The debug label: asked by the item's flag, or for every object by draw flag 0x80000.
    FakeMapView view;
    view.coord.Create(2048, 1024);
    FixedFont font;
    ScriptTestServices services;
    services.mapView = &view;
    services.font = &font;
    services.outlineFont = &font;
    ScriptTestGlobal global(&services);
    // The global services object is a local of this test, so the previous pointer is kept and put
    // back at the end.
    IClientGlobal* previous = gp;
    gp = &global;
    LabelCanvas quiet;
    tree.OnDrawTopmostObject(&quiet, XPoint(20, 10), 0);
    EXPECT_TRUE(quiet.texts.empty());
    tree.SetLock(true);
    // The first argument holds bits to set and the second bits to clear. The flags live in the
    // shared manager, so the bit is cleared again right after the draw.
    DisplayMgr::GetInstance()->SetDrawFlag(0x80000, 0);
    LabelCanvas labelled;
    tree.OnDrawTopmostObject(&labelled, XPoint(20, 10), 0);
    DisplayMgr::GetInstance()->SetDrawFlag(0, 0x80000);
    ASSERT_EQ(labelled.texts.size(), 1u);
    const std::string& label = labelled.texts[0];
    // The lock set above shows as the trailing L of the label.
    EXPECT_EQ(label.substr(label.size() - 2), " L") << label;
    EXPECT_NE(label.find("anchro(2,1),anchro_offset(1,-2),CID=0,RID=tree,"), std::string::npos) << label;
    ASSERT_FALSE(labelled.boxes.empty());
    const XRect& box = labelled.boxes[0];
    // The box starts one pixel left of the picture, at 16, and is 6 pixels a character plus 2
    // wide. Its top is 11 - 10 - 2 = -1, one line and a margin above the picture's top at 11, and
    // its bottom is 10. The text sits one pixel inside, at (17, 0).
    EXPECT_EQ(box.left, 20 - 2 - 1 - 1);
    EXPECT_EQ(box.right, box.left + 6 * long(label.size()) + 2);
    EXPECT_EQ(box.top, 10 - 1 + 2 - 10 - 2);
    EXPECT_EQ(box.bottom, box.top + 11);
    EXPECT_EQ(labelled.at[0], XPoint(box.left + 1, box.top + 1));

    // A resource box draws its name centred above the picture, unless draw flag 0x40000 hides it.
    StaticObjectResBox chest;
    chest.Create(&ctx);
    // The chest never enters a viewport here, so its picture is requested directly.
    chest.RequestRes();
    chest.SetName("chest");
    chest.AddFlag(MIF_SHOW_NAME);
    LabelCanvas named;
    chest.OnDrawTopmostObject(&named, XPoint(20, 10), 0);
    ASSERT_EQ(named.texts.size(), 1u);
    // Five characters of 6 pixels are 30 wide and half of that is 15, so the name starts at x = 5.
    // One line of 10 above the picture's top at 11 gives y = 1.
    EXPECT_EQ(named.at[0], XPoint(20 - 15, 10 - 1 + 2 - 10));
    DisplayMgr::GetInstance()->SetDrawFlag(0x40000, 0);
    LabelCanvas hidden;
    chest.OnDrawTopmostObject(&hidden, XPoint(20, 10), 0);
    EXPECT_TRUE(hidden.texts.empty());
    gp = previous;
}

}  // namespace
