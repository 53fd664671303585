/*
 * Covers single map items without a container: their defaults, how the world position follows from
 * tile, offsets and anchor, the occupancy shape, the script mark and the debug drawing, and
 * besides these the animation counter, the packed record layout and the palette presets. A
 * FakeMapView supplies the geometry, and an item takes its position from it in
 * NotifyTileChanged(), so that call comes before the position is read. RecordingCanvas,
 * OverlayDisplay and a replaced gp let the overlay test see what is drawn.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "FakeMapView.h"
#include "ICanvas.h"
#include "support/ScriptTestHost.h"
#include "Map/PalColorMgr.h"
#include "MapTestItems.h"
#include "ScriptMark.h"

namespace {

bool SameRect(const XRect& a, const XRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(MapItem, NewViewDefaults) {
    TestItem view;
    view.SetClassID(MIC_NONE);
    EXPECT_EQ(view.GetClassID(), MIC_NONE);
    EXPECT_TRUE(view.IsVisible());
    EXPECT_EQ(view.GetLayerValue(), 100u);
    EXPECT_EQ(view.GetMiniPic(), MINI_PIC_DEFAULT);
    EXPECT_TRUE(view.GetVisibleOnMinmap());
    view.SetFlagColorOnMinmap(0xFF00FF00);
    EXPECT_EQ(view.GetFlagColorOnMinmap(), 0u);
    EXPECT_EQ(view.GetTile(), XPoint());
    EXPECT_EQ(view.GetThingClass(), gotNone);
    EXPECT_FALSE(view.LockCreatureView());
    view.AddFlag(MIF_DEBUG_BOX | MIF_NO_HITTEST);
    view.RemoveFlag(MIF_VISIBLE);
    // No other bit was set at the start: once MIF_VISIBLE is removed, the two flags added above
    // account for the whole value.
    EXPECT_EQ(view.GetFlag(), 0xAu);
    EXPECT_FALSE(view.IsVisible());
}

TEST(MapItem, PositionModelAndHitTestEdges) {
    FakeMapView map;
    map.coord.Create(2048, 1024);
    TestItem view;
    XPoint tile;
    map.coord.WorldToTile(XPoint(320, 160), tile);
    view.NotifyTileChanged(tile, &map);
    ASSERT_EQ(view.GetWorld(), XPoint(320, 160));
    EXPECT_EQ(view.GetSortPoint1(), view.GetWorld());  // both sort offsets (0, 0)
    EXPECT_EQ(view.GetSortPoint2(), view.GetWorld());
    view.SetTileOffset(XPoint(5, -3));
    view.SetAnchor(XPoint(40, 90));
    view.SetAnchorOffset(XPoint(2, 2));
    // World point plus tile offset, minus anchor and anchor offset: 320 + 5 - 40 - 2 = 283 and 160
    // - 3 - 90 - 2 = 65. GetPreciseWorld() adds the tile offset alone, which gives (325, 157).
    EXPECT_EQ(view.LocalToWorld(XPoint(0, 0)), XPoint(283, 65));
    EXPECT_EQ(view.GetPreciseWorld(), XPoint(325, 157));

    view.box = XRect(0, 0, 10, 20);
    EXPECT_TRUE(SameRect(view.GetWorldBoundingBox(), XRect(283, 65, 293, 85)));
    // The left and top edges belong to the box, the right and bottom edges do not: x 292 hits and
    // 293 misses, y 84 hits and 85 misses.
    EXPECT_TRUE(view.HitTest(XPoint(283, 65)));
    EXPECT_TRUE(view.HitTest(XPoint(292, 84)));
    EXPECT_FALSE(view.HitTest(XPoint(293, 70)));
    EXPECT_FALSE(view.HitTest(XPoint(285, 85)));

    view.SetSortOffsets(XPoint(1, 0), XPoint(0, 1));
    // Called again so that the sort points are worked out with the new offsets. These are tile
    // steps: one in x moves the point by (32, 16), one in y by (32, -16), and the pixel tile
    // offset set above does not enter.
    view.NotifyTileChanged(tile, &map);
    EXPECT_EQ(view.GetSortPoint1(), XPoint(352, 176));
    EXPECT_EQ(view.GetSortPoint2(), XPoint(352, 144));
}

TEST(MapItem, OccupancyCopyAndSharedPointer) {
    auto view = boost::make_shared<TestItem>();
    OccupantTileDiamond shape;
    ASSERT_TRUE(shape.Unserialize({0, 0, 2, 2, 131, 32}));
    ASSERT_TRUE(view->SetOccupantInfo(&shape));
    // Changed after the hand-over, so the 0x2000 still found in the view proves that it does not
    // share the caller's list.
    shape.GetOccupantTileList()[0] = 0;
    ASSERT_NE(view->GetOccupantInfo(), nullptr);
    EXPECT_EQ(view->GetOccupantInfo()->GetOccupantTileList()[0], 0x2000);  // a copy
    EXPECT_TRUE(view->SetOccupantInfo(nullptr));
    EXPECT_EQ(view->GetOccupantInfo(), nullptr);
    EXPECT_EQ(view->GetSharedPtr().get(), view.get());
    view->SetOccupies(false);
    EXPECT_EQ(view->GetOccupantValue(), 0u);
}

TEST(MapItem, MarkIsLiveWhileTheViewLives) {
    // Declared outside the block so it can be looked up again once the shared pointer has released
    // the view; the lookup must then give null instead of a stale pointer.
    intptr_t mark = 0;
    {
        auto view = boost::make_shared<TestItem>();
        IMapItemView* handed = view.get();
        mark = MakeMark(handed);
        EXPECT_EQ(LookupMarkAs<IMapItemView>(mark, "IMapItemView"), handed);
        EXPECT_EQ(LookupMark(mark, "XWindow"), nullptr);
    }
    EXPECT_EQ(LookupMark(mark, "IMapItemView"), nullptr);
}

// Keeps the lines and rectangles drawn on it.
class RecordingCanvas : public ICanvas {
public:
    bool Create(int, int) override { return true; }
    void Release() override {}
    bool BeginDraw(WPixel) override { return true; }
    bool BeginDrawNoClear() override { return true; }
    bool EndDraw() override { return true; }
    int GetWidth() override { return 1024; }
    int GetHeight() override { return 768; }
    bool Draw(int, int, IBitmap*) override { return true; }
    bool Draw(int, int, int, int, IBitmap*, int, int) override { return true; }
    bool DrawFullScreen(IBitmap*, bool, float) override { return true; }
    void Draw(int, int, const XRect&, IScale9Bitmap*, XDrawCxt*) override {}
    bool Draw(IBitmap*, int, int, XDrawCxt*) override { return true; }
    bool Draw(IBitmap*, int, int, int, int, int, int, XDrawCxt*) override { return true; }
    bool DrawClipText(ITTFont*, int, int, const char*, WPixel, const XRect&, int) override { return true; }
    bool DrawClipTextEx(ITTFont*, int, int, const char*, WPixel, WPixel, const XRect&, int) override { return true; }
    bool DrawBox(const XRect&, WPixel, unsigned long, int) override { return true; }
    bool DrawLine(const XPoint& a, const XPoint& b, WPixel c, unsigned long, int) override {
        lines.push_back({a, b});
        colours.push_back(uint32_t(c));
        return true;
    }
    bool DrawStringEx(ITTFont*, int, int, const char*, WPixel, WPixel, int) override { return true; }
    boost::shared_ptr<IBitmap> GetBitmap() override { return {}; }
    bool DrawRectangle(const XRect& r, WPixel c) override {
        rects.push_back(r);
        colours.push_back(uint32_t(c));
        return true;
    }
    bool BeginDrawLighting(float, float, float, float, float) override { return true; }
    bool SaveToFile(const std::string&) override { return false; }

    std::vector<std::pair<XPoint, XPoint>> lines;
    std::vector<XRect> rects;
    // Shared by lines and rectangles in the order they are drawn, so it also shows which came
    // first.
    std::vector<uint32_t> colours;
};

class OverlayDisplay : public TestFactory {
public:
    unsigned long IsDrawFlagSet(unsigned long bits) override { return drawFlags & bits; }
    unsigned long drawFlags = 0;
};

TEST(MapItem, DebugOverlayDrawsTheBoxAndTheAnchorCross) {
    FakeMapView view;
    view.coord.Create(2048, 1024);
    OverlayDisplay display;
    ScriptTestServices services;
    services.mapView = &view;
    services.displayMgr = &display;
    ScriptTestGlobal global(&services);
    IClientGlobal* previous = gp;
    // gp outlives this test while the object it now points to is local, so the earlier pointer is
    // put back at the end.
    gp = &global;

    TestItem item;
    XPoint tile;
    view.coord.WorldToTile(XPoint(320, 160), tile);
    item.NotifyTileChanged(tile, &view);
    item.box = XRect(0, 0, 10, 20);
    RecordingCanvas quiet;
    item.OnDrawTopmostObject(&quiet, XPoint(320, 160), 4);
    EXPECT_TRUE(quiet.rects.empty() && quiet.lines.empty());

    item.AddFlag(MIF_DEBUG_BOX | MIF_DEBUG_ANCHOR);
    RecordingCanvas boxOnly;
    item.OnDrawTopmostObject(&boxOnly, XPoint(320, 160), 4);
    ASSERT_EQ(boxOnly.rects.size(), 1u);
    // The box is moved to the draw point handed in: (0, 0, 10, 20) at (320, 160) becomes (320,
    // 160, 330, 180).
    EXPECT_TRUE(SameRect(boxOnly.rects[0], XRect(320, 160, 330, 180)));
    EXPECT_TRUE(boxOnly.lines.empty());  // the cross also needs the display's draw flag

    display.drawFlags = 0x400;
    RecordingCanvas both;
    item.OnDrawTopmostObject(&both, XPoint(320, 160), 4);
    ASSERT_EQ(both.lines.size(), 2u);
    // The cross reaches 20 pixels to each side of the draw point, the vertical line first.
    EXPECT_EQ(both.lines[0], std::make_pair(XPoint(320, 140), XPoint(320, 180)));
    EXPECT_EQ(both.lines[1], std::make_pair(XPoint(300, 160), XPoint(340, 160)));
    EXPECT_EQ(both.colours, (std::vector<uint32_t>{0xFF00FF00u, 0xFFFF0000u, 0xFFFF0000u}));
    gp = previous;
}

TEST(MapItem, SimpleAnimationCounter) {
    SSimpleAniContext c;
    EXPECT_EQ(c.interval, 200);
    c.frameCount = 5;
    c.SetCurFrame(5);
    EXPECT_EQ(c.GetCurFrame(), 5);
    c.SetCurFrame(6);
    // A frame beyond frameCount is pulled back to 4, and NextFrame() wraps from there to 0.
    EXPECT_EQ(c.GetCurFrame(), 4);
    c.NextFrame();
    EXPECT_EQ(c.GetCurFrame(), 0);
}

TEST(MapItem, RecordsArePackedAsStored) {
    SStaticObjectCreateContext r;
    const char* base = reinterpret_cast<const char*>(&r);
    // A 30-byte name is followed directly by 4-byte fields. With normal alignment the first of
    // them would move to 32, and records read from a file would no longer line up.
    EXPECT_EQ(reinterpret_cast<const char*>(&r.scriptObjId) - base, 30);
    EXPECT_EQ(reinterpret_cast<const char*>(&r.thingClass) - base, 34);
    EXPECT_EQ(reinterpret_cast<const char*>(&r.anchorOffsetX) - base, 38);
    EXPECT_EQ(reinterpret_cast<const char*>(&r.anchorOffsetY) - base, 42);
}

TEST(PalColorMgr, Presets) {
    // Type 0 takes hue and saturation from custom but not its lightness, which comes back as 100
    // instead of 0. Types 1 and 7 give hue and saturation 0.
    const XHSL custom(10, 20, 0);
    struct Case {
        int type, h, s, l;
    } cases[] = {{0, 10, 20, 100}, {2, 220, 100, 100}, {3, 130, 100, 100}, {4, 0, 100, 100},
                 {6, 52, 93, 100}, {1, 0, 0, 100},     {7, 0, 0, 100}};
    for (const auto& c : cases) {
        const XHSL r = PalColorMgr::GetPalColorHSL(enPaletteType(c.type), custom);
        EXPECT_EQ(r.hue, c.h) << c.type;
        EXPECT_EQ(r.saturation, c.s) << c.type;
        EXPECT_EQ(r.lightness, c.l) << c.type;
    }
}

}  // namespace
