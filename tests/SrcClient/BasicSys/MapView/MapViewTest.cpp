// The map view's item registry, hit tests, scrolling and draw passes, over an empty
// 4096 x 2048 map (4 x 4 grids) with an 800 x 480 viewport at the top-left corner.
#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Director.h"
#include "Engine/Ref.h"
#include "Magic/MagicObject.h"
#include "MapViewTestSupport.h"
#include "StaticObject/StaticObject.h"
#include "XWindow.h"
#include "support/RecordingTrace.h"

using namespace mapviewtest;

namespace {

// Drives the map view through adding, moving, raising, hitting, scrolling and drawing items, and
// compares the results with recorded events. Items append "enter" and "leave" to the shared log as
// they join or leave the object list, which holds what lies in the grids around the camera. Draw
// passes are read from a recording canvas as a list of texts in drawing order. Tests place items
// by world point through TileAt, and by default the camera sees the top-left 800 x 480. Draw
// settings are global, so SetUp installs defaults and TearDown removes them.
class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseTestSettings(MapDrawSettings());
        MapCreateStruct cs;
        cs.width = 4096 + 50;  // rounded down
        cs.height = 2048 + 20;
        XRect viewport(0, 0, 800, 480);
        cs.viewport = &viewport;
        ASSERT_TRUE(view->Create(&cs));
        // Create writes the rounded size back into the struct: 4146 becomes 4096 and 2068 becomes
        // 2048.
        EXPECT_EQ(4096, cs.width);
        EXPECT_EQ(2048, cs.height);
    }
    void TearDown() override { SetMapDrawSettingsSource(nullptr); }

    // All items of a test write to one log, so the order of events between different items can be
    // checked too.
    boost::shared_ptr<LoggedItem> Item(const std::string& name) {
        return boost::make_shared<LoggedItem>(name, &log);
    }
    XPoint TileAt(XPoint world) {
        XPoint tile;
        view->WorldToTile(world, tile);
        return tile;
    }
    // Tells whether the item is in the object list. That is narrower than IsExistItem: an item far
    // from the camera or a raised one is on the map but not listed.
    bool Listed(const boost::shared_ptr<IMapItemView>& item) {
        const MapView::ItemList& l = view->GetObjectList();
        return std::find(l.begin(), l.end(), item) != l.end();
    }
    std::vector<std::string> Draw() {
        RecordingCanvas canvas;
        view->OnDraw(&canvas, nullptr);
        return canvas.Texts();
    }

    ViewHolder view;
    std::vector<std::string> log;
    RecordingTrace trace;
};

TEST_F(MapViewTest, AddMoveAndRemoveKeepTheObjectList) {
    auto a = Item("a");
    EXPECT_FALSE(view->AddItem(TileAt(XPoint(200, 200)), boost::shared_ptr<IMapItemView>()));
    // Adding at (0, 0) answers true yet places nothing and logs nothing, so true alone does not
    // mean that the item is on the map.
    EXPECT_TRUE(view->AddItem(XPoint(0, 0), a)) << "tile (0, 0) is no position";
    EXPECT_FALSE(view->IsExistItem(a));
    EXPECT_TRUE(log.empty());

    // With 1024 x 512 grids the points fall into grid 0,0, under the camera, and grid 3,3, too far
    // away to be listed.
    const XPoint near = TileAt(XPoint(200, 200)), far = TileAt(XPoint(3500, 1800));
    ASSERT_TRUE(view->AddItem(near, a));
    EXPECT_TRUE(view->IsExistItem(a));
    EXPECT_TRUE(Listed(a));
    auto b = Item("b");
    ASSERT_TRUE(view->AddItem(far, b));
    EXPECT_FALSE(Listed(b)) << "outside the grids around the camera";
    EXPECT_EQ(std::vector<std::string>({"enter a"}), log);

    log.clear();
    EXPECT_TRUE(view->MoveItem(near, a)) << "its own tile";
    EXPECT_TRUE(log.empty());
    // Moving between near and far grids counts as leaving or entering, although the item stays on
    // the map all the time.
    EXPECT_TRUE(view->MoveItem(far, a));
    EXPECT_TRUE(view->MoveItem(near, b));
    EXPECT_EQ(std::vector<std::string>({"leave a", "enter b"}), log);
    EXPECT_FALSE(Listed(a));
    EXPECT_TRUE(Listed(b));
    EXPECT_EQ(far, a->GetTile());

    // Moving to (0, 0) takes the item off the map, and it says so.
    log.clear();
    EXPECT_TRUE(view->MoveItem(XPoint(0, 0), b));
    EXPECT_EQ(std::vector<std::string>({"leave b"}), log);
    EXPECT_FALSE(view->IsExistItem(b));
    EXPECT_EQ(XPoint(0, 0), b->GetTile());
    EXPECT_TRUE(view->AddItem(near, b)) << "and can be placed again";
    EXPECT_TRUE(view->IsExistItem(b));

    log.clear();
    auto loose = Item("loose");
    EXPECT_FALSE(view->RemoveItem(loose)) << "not placed";
    EXPECT_TRUE(view->RemoveItem(b));
    EXPECT_TRUE(view->RemoveItem(a));
    // "a" stood in the far grid and had already logged a leave when it moved there. Removal tells
    // the item again, listed or not.
    EXPECT_EQ(std::vector<std::string>({"leave b", "leave a"}), log);
    EXPECT_FALSE(view->IsExistItem(b));
    EXPECT_EQ(XPoint(0, 0), b->GetTile());
    EXPECT_TRUE(view->GetObjectList().empty());

    // Unlike (0, 0), a tile outside the map is an error: the call answers false and traces the
    // position.
    EXPECT_FALSE(view->AddItem(XPoint(-5, 9999), a)) << "off the map";
    EXPECT_TRUE(trace.Has(TL_ERROR, "fail to add item! -5 9999"));
}

TEST_F(MapViewTest, UnusedViewsAreThoseHoldingNoPictureOrGroup) {
    // Far from the camera, so nothing enters the viewport.
    const XPoint far = TileAt(XPoint(3500, 1800));
    auto plain = Item("plain");
    boost::shared_ptr<IMapItemView> still = boost::make_shared<StaticObject>();
    boost::shared_ptr<IMapItemView> magic = boost::make_shared<MagicObject>();
    for (const boost::shared_ptr<IMapItemView>& i : {boost::shared_ptr<IMapItemView>(plain), still, magic})
        ASSERT_TRUE(view->AddItem(far, i));
    // The static and the magic object are removed because neither has loaded anything; far from
    // the camera, nothing asked them to. The plain test item stays. The result is the number
    // removed, so a second call finds 0.
    EXPECT_EQ(2, view->DeleteUnusedMapObject());
    EXPECT_TRUE(view->IsExistItem(plain));
    EXPECT_FALSE(view->IsExistItem(still));
    EXPECT_FALSE(view->IsExistItem(magic));
    EXPECT_EQ(0, view->DeleteUnusedMapObject());
}

TEST_F(MapViewTest, ACloudWindowIsPlacedAtTheOriginShownAndKept) {
    boost::shared_ptr<XWindow> wnd = boost::make_shared<XWindow>();
    // Moved away and hidden first, so the checks show that SetCloudWnd itself moves the window to
    // the origin and makes it visible.
    wnd->MoveWindowTo(30, 40);
    wnd->SetVisible(false);
    view->SetCloudWnd(wnd);
    EXPECT_EQ(wnd, view->GetCloudWnd());
    XRect rect;
    wnd->GetWindowRect(&rect);
    EXPECT_EQ(0, rect.left);
    EXPECT_EQ(0, rect.top);
    EXPECT_TRUE(wnd->IsVisible());
    RecordingCanvas canvas;
    view->OnDraw(&canvas, nullptr);  // draws the window's layers, here none
    view->SetCloudWnd(boost::shared_ptr<XWindow>());
    EXPECT_FALSE(view->GetCloudWnd());
}

TEST_F(MapViewTest, RaisedItemsMoveBetweenTheLists) {
    auto a = Item("a"), b = Item("b");
    ASSERT_TRUE(view->AddItem(TileAt(XPoint(200, 200)), a));
    ASSERT_TRUE(view->AddItem(TileAt(XPoint(300, 200)), b));
    // An item that was not added to the map cannot be raised.
    EXPECT_FALSE(view->SetThingTop(Item("loose")));
    EXPECT_TRUE(view->SetThingTop(a));
    EXPECT_TRUE(view->SetThingTop(a));
    EXPECT_EQ(1u, view->GetTopList().size()) << "raised once however often asked";
    EXPECT_FALSE(Listed(a));
    EXPECT_TRUE(view->RemoveThingTop(a));
    EXPECT_TRUE(view->GetTopList().empty());
    ASSERT_EQ(2u, view->GetObjectList().size());
    // Lowering puts the item at the end of the list, not back in its old place: "a" was added
    // before "b" and now follows it. List order decides hit tests and draw ties, so raising and
    // lowering can change both.
    EXPECT_EQ(a, view->GetObjectList().back()) << "appended";
    view->RebackItemToMapViewObjList(a);
    EXPECT_EQ(2u, view->GetObjectList().size()) << "no duplicate";

    // Raised twice, then removed: neither list holds it any more.
    EXPECT_TRUE(view->SetThingTop(b));
    EXPECT_TRUE(view->SetThingTop(b));
    EXPECT_TRUE(view->RemoveItem(b));
    EXPECT_TRUE(view->GetTopList().empty()) << "removal lowers it too";
    EXPECT_FALSE(Listed(b));
    // Read before the reset, while the test still owns one reference. A count above 1 would mean
    // that some list kept the item alive after its removal.
    const long holders = b.use_count();
    b.reset();
    EXPECT_EQ(1, holders) << "only the test holds the removed item";
}

TEST_F(MapViewTest, HitTestRules) {
    const XPoint tile = TileAt(XPoint(400, 240));
    auto first = Item("first"), second = Item("second"), hero = Item("hero");
    for (auto& i : {first, second, hero}) i->SetObjectFlag(0x1);
    // The hero is added first, so it would win the hit test if it were not passed over.
    ASSERT_TRUE(view->AddItem(tile, hero));
    ASSERT_TRUE(view->AddItem(tile, first));
    ASSERT_TRUE(view->AddItem(tile, second));
    view->SetHeroMapView(hero);
    // All three items stand on one tile, so this one screen point lies in each of their boxes and
    // only the rules decide.
    const XPoint screen = view->WorldToScreen(first->GetWorld());

    EXPECT_EQ(first, view->HitTest(screen, 0x1)) << "the earlier listed wins; the hero never";
    EXPECT_FALSE(view->HitTest(screen, 0));
    EXPECT_FALSE(view->HitTest(screen, 0x2)) << "mask shares no bit";
    EXPECT_FALSE(view->HitTest(XPoint(screen.x + 30, screen.y), 0x1)) << "outside every box";
    EXPECT_FALSE(view->HitTest(XPoint(-5000, -5000), 0x1)) << "no tile there";

    first->AddFlag(MIF_NO_HITTEST);
    EXPECT_EQ(second, view->HitTest(screen, 0x1));
    first->RemoveFlag(MIF_NO_HITTEST);

    // An item is hidden when its flags share a bit with hideMask, unless they also share one with
    // excludeMask. With flag 0x1 and hideMask 0x1, excludeMask 0 hides the items and 0x1 brings
    // them back.
    MapDrawSettings s;
    s.hideMask = 0x1;
    s.excludeMask = 0;
    UseTestSettings(s);
    EXPECT_FALSE(view->HitTest(screen, 0x1)) << "hidden";
    s.excludeMask = 0x1;
    UseTestSettings(s);
    EXPECT_EQ(first, view->HitTest(screen, 0x1)) << "hidden but excluded";

    // Raising takes "first" out of the object list, the only list HitTest walks, so the next item
    // there is hit.
    view->SetThingTop(first);
    EXPECT_EQ(second, view->HitTest(screen, 0x1)) << "raised items are not tested";
}

TEST_F(MapViewTest, DrawPassesInOrder) {
    auto cloud = boost::make_shared<FakeCloud>();
    view->SetCloudWindow(cloud);
    EXPECT_TRUE(cloud->visible);
    ASSERT_EQ(1u, cloud->moves.size());
    EXPECT_EQ(XPoint(0, 0), cloud->moves[0]);

    // Same layer: "back" lies wholly higher on the screen than "front".
    auto front = Item("front"), back = Item("back"), low = Item("low"), top = Item("top");
    ASSERT_TRUE(view->AddItem(TileAt(XPoint(300, 300)), front));
    ASSERT_TRUE(view->AddItem(TileAt(XPoint(350, 300)), back));
    ASSERT_TRUE(view->AddItem(TileAt(XPoint(400, 400)), low));
    ASSERT_TRUE(view->AddItem(TileAt(XPoint(500, 200)), top));
    // Smaller y is higher on the screen and goes first: "back" at 100 to 110 precedes "front" at
    // 300 to 310, although "front" was added earlier.
    front->SetSortPoints(XPoint(0, 300), XPoint(50, 310));
    back->SetSortPoints(XPoint(0, 100), XPoint(50, 110));
    low->SetSortPoints(XPoint(0, 900), XPoint(50, 900));
    low->SetLayerValue(50);  // a lower layer goes first whatever its sort points
    view->SetThingTop(top);
    ASSERT_TRUE(view->ScrollViewport(100, 50));

    // Each pass runs through all sorted items before the next pass begins, so no body is covered
    // by another item's ground part. Raised items come after everything else and draw only their
    // body here.
    const std::vector<std::string> expect = {
        "cloud",
        "ground low", "ground back", "ground front",
        "body low", "body back", "body front",
        "topmost low", "topmost back", "topmost front",
        "body top",
    };
    RecordingCanvas canvas;
    view->OnDraw(&canvas, nullptr);
    EXPECT_EQ(expect, canvas.Texts());
    ASSERT_FALSE(canvas.entries.empty());
    EXPECT_EQ(-100, canvas.entries[0].x) << "cloud at minus the viewport's corner";
    EXPECT_EQ(-50, canvas.entries[0].y);
    const XPoint w = front->GetWorld();
    // Entry 3 is "ground front", after the cloud, "ground low" and "ground back".
    EXPECT_EQ(w.x - 100, canvas.entries[3].x) << "screen point of the item";
    EXPECT_EQ(w.y - 50, canvas.entries[3].y);
    EXPECT_EQ(4u, front->lastFlags);

    // Identical segments keep the object list's order, both ways round.
    back->SetSortPoints(XPoint(0, 300), XPoint(50, 310));
    // Neither of two identical segments lies above the other, so the sort must leave them as
    // listed. Indexes 5 and 6 follow the cloud, three ground entries and "body low".
    std::vector<std::string> texts = Draw();
    EXPECT_EQ("body front", texts[5]) << "front was listed first";
    EXPECT_EQ("body back", texts[6]);

    // Without terrain drawing, no cloud either.
    view->SetDrawTerrian(false);
    EXPECT_EQ("ground low", Draw().front());
}

TEST_F(MapViewTest, WhoIsDrawnEachFrame) {
    auto inside = Item("inside"), reaching = Item("reaching"), outside = Item("outside");
    auto hidden = Item("hidden"), excluded = Item("excluded"), hero = Item("hero");
    ASSERT_TRUE(view->AddItem(TileAt(XPoint(300, 200)), inside));
    ASSERT_TRUE(view->AddItem(TileAt(XPoint(830, 200)), reaching));
    // The item's point is right of the viewport's edge at 800, but its box begins 60 pixels
    // further left and reaches in. The box decides about drawing, not the point.
    reaching->box = XRect(-60, -10, 10, 10);  // reaches 50 px into the viewport
    ASSERT_TRUE(view->AddItem(TileAt(XPoint(1500, 200)), outside));
    // Under the default settings, flag 0x40 hides an item. The bit 0x80000000 added below exempts
    // "excluded", and the hero is drawn despite the flag because it is the hero.
    for (auto& i : {hidden, excluded, hero}) {
        i->SetObjectFlag(0x40);
        ASSERT_TRUE(view->AddItem(TileAt(XPoint(400, 300)), i));
    }
    excluded->SetObjectFlag(0x40 | 0x80000000);
    view->SetHeroMapView(hero);
    ASSERT_TRUE(Listed(outside)) << "near the camera";

    std::vector<std::string> bodies;
    // Only the body pass is counted, so each drawn item appears once; substr(5) drops "body ".
    for (const std::string& t : Draw())
        if (t.rfind("body ", 0) == 0) bodies.push_back(t.substr(5));
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(std::vector<std::string>({"excluded", "hero", "inside", "reaching"}), bodies);
    EXPECT_EQ(1, outside->requests) << "resources are requested for every listed item";
    EXPECT_EQ(1, hidden->requests);
    Draw();
    // Requests repeat with every frame, also for items that are listed but not drawn.
    EXPECT_EQ(2, outside->requests);
}

TEST_F(MapViewTest, ScrollingMovesTheCameraAndTheListFollows) {
    auto far = Item("far");
    ASSERT_TRUE(view->AddItem(TileAt(XPoint(3500, 1800)), far));
    // A scroll by nothing answers false, while one stopped by the map's edge answers true although
    // the view stays at 0.
    EXPECT_FALSE(view->ScrollViewport(0, 0));
    EXPECT_TRUE(view->ScrollViewport(-10, 0)) << "answers true also when clamped still";
    EXPECT_EQ(0, view->GetViewTopLeftX());
    EXPECT_FALSE(view->ScrollToCenter(XPoint(400, 240))) << "already the centre";

    EXPECT_TRUE(view->ScrollToCenter(XPoint(400 + 3000, 240 + 1500)));
    // The centre is half a viewport from the corner: 3400 - 400 = 3000 and 1740 - 240 = 1500.
    EXPECT_EQ(3000, view->GetViewTopLeftX());
    EXPECT_EQ(1500, view->GetViewTopLeftY());
    EXPECT_TRUE(Listed(far)) << "its grid came near the camera";
    EXPECT_EQ(XPoint(3400, 1740), view->GetCameraCenter());
    EXPECT_TRUE(view->ScrollToCenter(XPoint(5000, 5000)));
    // The corner goes no further than map size less viewport: 4096 - 800 = 3296 and 2048 - 480 =
    // 1568.
    EXPECT_EQ(3296, view->GetViewTopLeftX()) << "clamped at the right edge";
    EXPECT_EQ(1568, view->GetViewTopLeftY());

    // A viewport without width is refused, and the old size stays in use.
    EXPECT_FALSE(view->NotifyViewportSizeChanged(0, 600, nullptr));
    const XPoint centre(400, 240);
    EXPECT_TRUE(view->NotifyViewportSizeChanged(640, 480, &centre));
    // The given centre is kept at the new size: 400 - 640 / 2 = 80.
    EXPECT_EQ(80, view->GetViewTopLeftX());
    EXPECT_FALSE(Listed(far)) << "the camera left its grid";
}

TEST_F(MapViewTest, PointConversionsGoThroughTheViewport) {
    ASSERT_TRUE(view->ScrollViewport(64, 32));
    // World less the viewport's corner: 100 - 64 = 36 and 50 - 32 = 18. ScreenToWorld adds it
    // back.
    EXPECT_EQ(XPoint(36, 18), view->WorldToScreen(XPoint(100, 50)));
    EXPECT_EQ(XPoint(100, 50), view->ScreenToWorld(XPoint(36, 18)));
    XPoint tile, corner;
    view->ScreenToTile(XPoint(0, 0), tile, false);
    view->WorldToTile(XPoint(64, 32), corner);
    EXPECT_EQ(corner, tile) << "the tile of the viewport's top-left world point";
    XPoint world, screen;
    view->TileToWorld(tile, world);
    view->TileToScreen(tile, screen);
    EXPECT_EQ(XPoint(world.x - 64, world.y - 32), screen);
    EXPECT_TRUE(view->IsValidTile(tile));
    EXPECT_FALSE(view->IsValidTile(XPoint(-1, -1)));
    EXPECT_EQ(view->GetTile(tile), view->GetTileByWorld(XPoint(64, 32)));
}

TEST_F(MapViewTest, TileGridLinesFollowTheViewport) {
    ASSERT_TRUE(view->ScrollViewport(74, 37));
    RecordingCanvas canvas;
    view->DrawTileLine(&canvas);
    // 800 x 480: 14 columns and 17 rows of lines, each row line drawn both ways.
    ASSERT_EQ(size_t(14 + 2 * 17 + 14), canvas.entries.size());
    // The corner (74, 37) is taken back to the tile step at (64, 32), giving x0 = -10. The first
    // line starts 14 steps of 32 higher, plus half a step: y0 = -437.
    const int x0 = 64 - 74, y0 = 32 - 37 - 14 * 32 + 16;
    EXPECT_EQ(x0, canvas.entries[0].x);
    EXPECT_EQ(y0, canvas.entries[0].y);
    // Starts are 32 pixels apart, so entry 14 lies at -437 + 448 = 11. From there each row has two
    // lines from one point, which is why entry 15 has the same y.
    EXPECT_EQ(y0 + 14 * 32, canvas.entries[14].y);
    EXPECT_EQ(y0 + 14 * 32, canvas.entries[15].y) << "down and up from the same point";
    EXPECT_EQ(y0 + (14 + 17 + 13) * 32, canvas.entries.back().y);
}

TEST_F(MapViewTest, ScaledScreenPointsGoThroughTheEngineView) {
    engine::AutoreleaseScope scope;
    // A 1600 x 960 frame of an 800 x 480 design: scale 2, origin (0, 0).
    engine::GLView* gl = engine::GLView::create("scaled");
    gl->setFrameSize(1600, 960);
    // 1600 / 800 and 960 / 480 both give 2, so the scaled point (400, 200) has to land on the same
    // tile as the plain point (200, 100).
    gl->setDesignResolutionSize(800, 480, engine::ResolutionPolicy::NoBorder);
    engine::Director::getInstance()->setOpenGLView(gl);
    ASSERT_TRUE(view->ScrollViewport(64, 32));
    XPoint scaled, plain;
    view->ScreenToTile(XPoint(400, 200), scaled, true);
    view->ScreenToTile(XPoint(200, 100), plain, false);
    // Cleared before the check, so that later tests do not run with this scaled view.
    engine::Director::getInstance()->setOpenGLView(nullptr);
    EXPECT_EQ(plain, scaled);
}

TEST_F(MapViewTest, MoveByWorldKeepsTheOffsetInsideTheTile) {
    auto a = Item("a");
    ASSERT_TRUE(view->AddItem(TileAt(XPoint(200, 200)), a));
    EXPECT_FALSE(view->MoveItemByWorld(boost::shared_ptr<IMapItemView>(), XPoint(10, 10)));
    const XPoint target(413, 222);
    EXPECT_TRUE(view->MoveItemByWorld(a, target));
    EXPECT_EQ(TileAt(target), a->GetTile());
    // The item takes the tile under the target but also remembers the exact point. The tile alone
    // would bring it back to the tile's own point and lose the offset.
    EXPECT_EQ(target, a->GetPreciseWorld());
}

}  // namespace
