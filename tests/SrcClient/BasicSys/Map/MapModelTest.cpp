/*
 * Exercises the map in memory: the conversion between pixel points and the diamond tile matrix,
 * placing items, blocking and line tests, the search for a free tile, the view area and the
 * snapshots. Many of the container tests share the MapItems fixture, where a container and a
 * FakeMapView refer to each other. Placing an item changes the lists of tile, grid and map as well
 * as the tile's flag bits, and the tests read these back separately. In the expected flags, 0x1
 * marks a valid tile and 0x2000 is the bit set by an item without an occupancy shape.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <boost/make_shared.hpp>

#include "Crypt/Random.h"
#include "FakeMapView.h"
#include "Map/MapContainer.h"
#include "MapTestItems.h"
#include "support/RecordingTrace.h"

namespace {

bool SameRect(const XRect& a, const XRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The map width is 2048 throughout, and the height decides the row of the origin: (0, 0) falls on
// row 0 at height 32 and on row 31 at height 1024.
struct GeometryCase {
    int height;
    XPoint world;
    XPoint tile;
};

TEST(MapCoordinate, WorldToTileTable) {
    const GeometryCase cases[] = {
        {32, {0, 0}, {0, 0}},       {1024, {0, 0}, {0, 31}},    {1024, {100, 50}, {3, 31}},
        {1024, {31, 0}, {0, 31}},   {1024, {32, 0}, {1, 32}},   {1024, {0, 16}, {1, 31}},
        {1024, {63, 16}, {1, 31}},  {1024, {64, 16}, {2, 32}},  {1024, {32, 31}, {1, 31}},
        {1024, {0, 31}, {1, 30}},   {1024, {-1, -1}, {0, 31}},
    };
    for (const auto& c : cases) {
        MapCoordinate m;
        m.Create(2048, c.height);
        XPoint t;
        m.WorldToTile(c.world, t);
        EXPECT_EQ(t, c.tile) << "H " << c.height << " world " << c.world.x << "," << c.world.y << " got " << t.x
                             << "," << t.y;
    }
}

TEST(MapCoordinate, RegionTableCorners) {
    // The table is indexed as row * 64 + column over a 64 x 32 cell. The corners checked here show
    // the numbering: 0 upper left, 1 upper right, 2 centre, 3 lower left, 4 lower right.
    const uint8_t* r = MapCoordinate::m_TilePoint;
    EXPECT_EQ(r[0 * 64 + 31], 0);
    EXPECT_EQ(r[0 * 64 + 32], 1);
    EXPECT_EQ(r[16 * 64 + 0], 2);
    EXPECT_EQ(r[16 * 64 + 63], 2);
    EXPECT_EQ(r[31 * 64 + 0], 3);
    EXPECT_EQ(r[31 * 64 + 63], 4);
    for (int px = 0; px < 64; ++px) EXPECT_NE(r[px], 2) << px;  // row 0 has no centre pixel
}

TEST(MapCoordinate, EveryValidTileCentreMapsBackToItself) {
    MapContainer map;
    ASSERT_TRUE(map.Create(nullptr, 2048, 1024));
    const MapCoordinate& c = map.GetMapCoordinate();
    // 64 is 2048 / 64 + 1024 / 32, and the height is one less; the 64 x 32 map in the next test
    // fits the same rule with 2 and 1.
    EXPECT_EQ(c.GetMatrixWidth(), 64);
    EXPECT_EQ(c.GetMatrixHeight(), 63);
    int valid = 0;
    for (int y = 0; y < c.GetMatrixHeight(); ++y)
        for (int x = 0; x < c.GetMatrixWidth(); ++x) {
            if (!map.IsValidTile(x, y)) continue;
            ++valid;
            XPoint w, back;
            c.TileToWorld(XPoint(x, y), w);
            EXPECT_TRUE(c.GetMapRect().PtInRect(w)) << x << "," << y;
            c.WorldToTile(w, back);
            EXPECT_EQ(back, XPoint(x, y));
        }
    EXPECT_EQ(valid, 2048);
    for (int g = 0; g < 4; ++g) {
        XPoint w;
        int inGrid = 0;
        for (int y = 0; y < 63; ++y)
            for (int x = 0; x < 64; ++x)
                if (map.IsValidTile(x, y)) {
                    c.TileToWorld(XPoint(x, y), w);
                    // The comparison binds weaker than the sum, so this adds 1 when the tile
                    // centre lies in grid g, counted as column + 2 * row with grids of 1024 x 512
                    // pixels.
                    inGrid += (w.x >> 10) + 2 * (w.y >> 9) == g;
                }
        EXPECT_EQ(inGrid, 512) << "grid " << g;
    }
}

TEST(MapCoordinate, SmallestMapAndZigZagOrder) {
    MapContainer map;
    ASSERT_TRUE(map.Create(nullptr, 64, 32));
    EXPECT_EQ(map.GetMapCoordinate().GetMatrixWidth(), 2);
    EXPECT_EQ(map.GetMapCoordinate().GetMatrixHeight(), 1);
    EXPECT_TRUE(map.IsValidTile(0, 0));
    EXPECT_TRUE(map.IsValidTile(1, 0));
    XPoint w;
    map.GetMapCoordinate().TileToWorld(XPoint(1, 0), w);
    EXPECT_EQ(w, XPoint(32, 16));

    std::vector<XPoint> walk;
    // Two rows of four steps. Within a row x and y grow in turn, which runs across the screen in a
    // zigzag; the next row starts at (x + 1, y - 1), 32 pixels lower, so the row from (0, 5) is
    // followed by the one from (1, 4).
    MapContainer::WalkZigZag(XPoint(0, 5), 2, 4, [&](const XPoint& p) { walk.push_back(p); });
    const std::vector<XPoint> expected = {{0, 5}, {1, 5}, {1, 6}, {2, 6}, {1, 4}, {2, 4}, {2, 5}, {3, 5}};
    EXPECT_EQ(walk, expected);
}

TEST(MapCoordinate, OversizedMapIsRefusedBeforeAllocating) {
    RecordingTrace trace;
    MapContainer map;
    EXPECT_FALSE(map.Create(nullptr, MapLimits::s_maxWidth + 64, 64));
    EXPECT_FALSE(map.Create(nullptr, 64, 0));
    EXPECT_FALSE(map.IsValid());
    EXPECT_TRUE(trace.Has(TL_ERROR, "out of range"));
}

class MapItems : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(map.Create(&view, 2048, 1024));
        // Has to follow Create(), which gives the coordinate its geometry; a copy taken earlier
        // would not have it.
        view.coord = map.GetMapCoordinate();
        view.map = &map;
    }
    // Declared before map so that it is destroyed after it, since the container is given a pointer
    // to the view.
    FakeMapView view;
    MapContainer map;
    RecordingTrace trace;
};

TEST_F(MapItems, AddTwiceRemoveOnceKeepsTheListsAsStored) {
    auto item = boost::make_shared<TestItem>();
    const XPoint tile(20, 31);
    ASSERT_TRUE(map.AddItem(tile, item));
    ASSERT_TRUE(map.AddItem(tile, item));
    TerrainGrid* grid = map.GetTerrainGridByTile(tile);
    ASSERT_NE(grid, nullptr);
    // The second add is accepted, but the lists treat it differently: the tile keeps one entry
    // while the grid and the map list take two. The single removal below drops one grid entry and
    // both map entries and frees the tile.
    EXPECT_EQ(map.GetTile(tile)->GetLayerCount(), 1);
    EXPECT_EQ(grid->GetItemViews().size(), 2u);
    EXPECT_EQ(map.GetMapItemList().size(), 2u);
    EXPECT_EQ(item->GetTile(), tile);
    XPoint w;
    view.TileToWorld(tile, w);
    EXPECT_EQ(item->GetWorld(), w);
    EXPECT_TRUE(map.IsBlock(tile));
    EXPECT_TRUE(map.IsExistItem(item));

    ASSERT_TRUE(map.RemoveItem(item));
    EXPECT_EQ(grid->GetItemViews().size(), 1u);
    EXPECT_TRUE(map.GetMapItemList().empty());
    EXPECT_FALSE(map.IsBlock(tile));
    EXPECT_FALSE(map.IsExistItem(item));
}

TEST_F(MapItems, InvalidTilesAndUnplacedItems) {
    auto item = boost::make_shared<TestItem>();
    EXPECT_TRUE(map.RemoveItem(item));  // tile (0, 0): never placed
    EXPECT_FALSE(map.AddItem(XPoint(0, 0), item));
    EXPECT_TRUE(trace.Has(TL_ERROR, " tile is invalid (0,0)"));
    EXPECT_FALSE(map.AddItem(XPoint(5, 5), boost::shared_ptr<MapItem>()));

    // Positions outside the matrix count as blocked. The corner (0,0) is inside the matrix but not
    // on the map: it is not empty, yet GetTile() returns a tile for it, with flags of 0.
    EXPECT_TRUE(map.IsBlock(XPoint(-1, 3)));
    EXPECT_TRUE(map.IsTerrainBlock(XPoint(1000, 3)));
    EXPECT_FALSE(map.IsEmptyTile(XPoint(0, 0)));
    EXPECT_EQ(map.GetTile(XPoint(0, 0))->GetFlag(), 0u);
}

TEST_F(MapItems, OccupancyShapeSetsAndWithdrawsCellBits) {
    OccupantTileDiamond shape;
    // The shape starts one column left of the item's tile and is 2 x 2, so at (20,31) it covers
    // (19,31), (20,31), (19,32) and (20,32).
    ASSERT_TRUE(shape.Unserialize({-1, 0, 2, 2, 1, 32, 128, 129, 64}));  // cells 2000 8000 / 4000 4000
    auto item = boost::make_shared<TestItem>();
    ASSERT_TRUE(item->SetOccupantInfo(&shape));
    auto plain = boost::make_shared<TestItem>();
    const XPoint tile(20, 31);
    ASSERT_TRUE(map.AddItem(XPoint(20, 32), plain));  // stands on a covered tile
    EXPECT_TRUE(map.IsBlock(tile, item.get()));        // the plain item blocks a cell
    ASSERT_TRUE(map.AddItem(tile, item));
    EXPECT_EQ(map.GetTile(19, 31)->GetFlag(), 0x2001u);
    EXPECT_EQ(map.GetTile(20, 31)->GetFlag(), 0x8001u);  // the item's own tile gets only its cell
    EXPECT_EQ(map.GetTile(19, 32)->GetFlag(), 0x4001u);
    // 0x4000 from the shape's cell, 0x2000 from the plain item and the valid bit together. Removal
    // must withdraw the first and leave the second.
    EXPECT_EQ(map.GetTile(20, 32)->GetFlag(), 0x6001u);
    ASSERT_TRUE(map.RemoveItem(item));
    EXPECT_EQ(map.GetTile(19, 31)->GetFlag(), 1u);
    EXPECT_EQ(map.GetTile(20, 31)->GetFlag(), 1u);
    EXPECT_EQ(map.GetTile(20, 32)->GetFlag(), 0x2001u);  // the plain item's bit comes back

    // Takes away the item's block bit but leaves the item in the tile's list, as the layer count
    // of 1 shows.
    map.RemoveOccupant(plain);
    EXPECT_EQ(map.GetTile(20, 32)->GetFlag(), 1u);
    EXPECT_EQ(map.GetTile(20, 32)->GetLayerCount(), 1);
}

TEST_F(MapItems, TerrainFilterLooksAtItemsOnlyWhenAsked) {
    MapTile* t = map.GetTile(20, 31);
    t->SetFlag(0x2001);
    // The flag says blocked but no item is on the tile. With 0 as last argument the terrain filter
    // goes by the flag; with 1 it also looks for an item and, finding none, does not report
    // terrain.
    EXPECT_TRUE(MapContainer::m_tileTBFV.Visit(t, &map, 0));
    EXPECT_FALSE(MapContainer::m_tileTBFV.Visit(t, &map, 1));
    EXPECT_TRUE(MapContainer::m_tileBFV.Visit(t, &map, 1));
    EXPECT_FALSE(MapContainer::m_tileFFV.Visit(t, &map, 0));
    EXPECT_TRUE(MapContainer::m_tileFFV.Visit(&MapContainer::s_emptyTile, &map, 0));
    t->SetFlag(1);
    EXPECT_TRUE(t->IsMostTileValue());
    t->SetFlag(0x41);
    EXPECT_FALSE(t->IsMostTileValue());
}

TEST_F(MapItems, RingSearchStartsAtTheSeededCorner) {
    // Ring 1 around the centre: only (-1, 0) and (+1, 0) are free. Walks from corner s:
    // 0 and 3 reach (-1, 0) first, 1 and 2 reach (+1, 0) first.
    const XPoint c(20, 31);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) map.SetTerrainBlock(XPoint(c.x + dx, c.y + dy));
    map.ClearTerrainBlock(XPoint(c.x - 1, c.y));
    map.ClearTerrainBlock(XPoint(c.x + 1, c.y));
    const XPoint expected[4] = {{c.x - 1, c.y}, {c.x + 1, c.y}, {c.x + 1, c.y}, {c.x - 1, c.y}};
    std::set<uint32_t> corners;
    for (uint32_t k = 1; k <= 40; ++k) {
        // The product wraps at 32 bits. Seeding twice with the same value lets the test learn the
        // corner first and then have GetEmptyTile() draw the same number, which holds as long as
        // that function's first draw is a number from 0 to 3.
        const uint32_t seed = k * 0x9E3779B9u;
        RandomService::Seed(seed);
        const uint32_t s = RandomService::GetRandomNumber(0, 3);
        corners.insert(s);
        RandomService::Seed(seed);
        XPoint out;
        ASSERT_TRUE(map.GetEmptyTile(out, c, 1, 3, nullptr));
        EXPECT_EQ(out, expected[s]) << "seed " << seed;
    }
    // If the 40 seeds missed a corner, its expected result would go untested.
    EXPECT_EQ(corners.size(), 4u);

    XPoint out;
    // A smallest radius above the largest is refused; radius 0 then accepts the centre itself once
    // it is free.
    EXPECT_FALSE(map.GetEmptyTile(out, c, 3, 2, nullptr));
    map.ClearTerrainBlock(c);
    EXPECT_TRUE(map.GetEmptyTile(out, c, 0, 2, nullptr));
    EXPECT_EQ(out, c);
    // Ring 2 of a corner tile: outside the map everything is rejected.
    EXPECT_EQ(map.GetEmptyTile(XPoint(0, 31), 0, nullptr), nullptr);
}

TEST_F(MapItems, LineTests) {
    const XPoint a(20, 31), b(26, 31);
    EXPECT_TRUE(map.TestLine(a, b, TB_FLY, 0));
    map.GetTile(23, 31)->SetFlag(0x8001);
    EXPECT_FALSE(map.TestLine(a, b, TB_FLY, 0));
    EXPECT_TRUE(map.TestLine(a, b, TB_DIFFUSE, 0));
    EXPECT_TRUE(map.TestLine(a, b, TB_NONE, 0));
    EXPECT_FALSE(map.TestLine(a, b, enTestBlock(4), 0));
    // (21,32) is the one tile between (20,31) and (22,33). As the end point of the shorter line it
    // does not count, because nothing lies between neighbours.
    map.GetTile(21, 32)->SetFlag(0x11);
    EXPECT_FALSE(map.TestLine(a, XPoint(22, 33), TB_TERRAIN, 0));
    EXPECT_TRUE(map.TestLine(a, XPoint(21, 32), TB_TERRAIN, 0));  // neighbours: always clear

    // Move() leaves out the start and ends on the target. x advances by 1 while y grows by 2 / 5,
    // rounded: 0.4, 0.8, 1.2, 1.6 and 2 become 0, 1, 1, 2 and 2.
    CRadial line(XPoint(0, 0), XPoint(5, 2));
    std::vector<XPoint> steps;
    XPoint p;
    for (int i = 0; i < 5; ++i) {
        line.Move(p);
        steps.push_back(p);
    }
    const std::vector<XPoint> expected = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
    EXPECT_EQ(steps, expected);
}

class RecordingSink : public IMapViewportSink {
public:
    void OnMapItemEnterViewport(boost::shared_ptr<IMapItemView> item) override { entered.push_back(item); }
    void OnMapItemLeaveViewport(boost::shared_ptr<IMapItemView> item) override { left.push_back(item); }
    std::vector<boost::shared_ptr<IMapItemView>> entered, left;
};

TEST(MapViewArea, GridsAppearAndDisappearOnceWhenTheCentreChangesGrid) {
    MapContainer map;
    ASSERT_TRUE(map.Create(nullptr, 8192, 4096));  // 8 x 8 grids
    RecordingSink sink;
    map.SetViewportSink(&sink);
    auto inFirst = boost::make_shared<TestItem>();
    auto farAway = boost::make_shared<TestItem>();
    XPoint t0, t1;
    map.GetMapCoordinate().WorldToTile(XPoint(100, 100), t0);
    map.GetMapCoordinate().WorldToTile(XPoint(7000, 3000), t1);
    ASSERT_TRUE(map.AddItem(t0, inFirst));
    ASSERT_TRUE(map.AddItem(t1, farAway));

    EXPECT_TRUE(map.MoveViewCenter(XPoint(100, 100)));
    // Counted in grids, not pixels: the centre's grid (0,0) with its neighbours, cut at the map
    // edge, right and bottom exclusive. So pixel (1500,600) in grid (1,1) is inside and (2048,0)
    // in column 2 is not.
    EXPECT_TRUE(SameRect(map.GetViewArea(), XRect(0, 0, 2, 2)));
    ASSERT_EQ(sink.entered.size(), 1u);
    EXPECT_EQ(sink.entered[0], inFirst);
    map.MoveViewCenter(XPoint(200, 300));  // same grid
    EXPECT_EQ(sink.entered.size(), 1u);
    EXPECT_TRUE(map.IsInClientViewAreaByWorld(XPoint(1500, 600)));
    EXPECT_FALSE(map.IsInClientViewAreaByWorld(XPoint(2048, 0)));

    map.MoveViewCenter(XPoint(7000, 3000));
    ASSERT_EQ(sink.left.size(), 1u);
    EXPECT_EQ(sink.left[0], inFirst);
    ASSERT_EQ(sink.entered.size(), 2u);
    EXPECT_EQ(sink.entered[1], farAway);
}

TEST_F(MapItems, SnapshotsStopAtTheCapacity) {
    // count goes in as the capacity of the array and comes back as the number filled in; a
    // capacity of 0 is refused. With more items than room the call still answers true and leaves a
    // trace.
    SNAP_ITEM items[2];
    int count = 0;
    EXPECT_FALSE(map.SnapshotRectItem(XRect(0, 0, 64, 63), count, items));
    EXPECT_EQ(count, 0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(map.AddItem(XPoint(20 + i, 31), boost::make_shared<TestItem>()));
    count = 2;
    EXPECT_TRUE(map.SnapshotRectItem(XRect(0, 0, 64, 63), count, items));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(items[0].x, 20);
    EXPECT_EQ(items[1].x, 21);
    EXPECT_TRUE(trace.HasAnyLevel("to 2 items found,but 2 XMAX"));

    SNAP_ITEM all[8];
    count = 8;
    EXPECT_TRUE(map.SnapshotItemByWorldRect(XRect(0, 0, 2048, 1024), count, all));
    EXPECT_EQ(count, 3);
    SNAP_TILE tiles[4];
    count = 4;
    EXPECT_TRUE(map.SnapshotTileByWorldRect(XRect(0, 0, 128, 64), count, tiles));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(tiles[0].tile, XPoint(0, 31));
}

TEST_F(MapItems, FillOccHoleClosesEnclosedFreeTiles) {
    const XPoint c(20, 31);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) map.SetTerrainBlock(XPoint(c.x + dx, c.y + dy));
    // The result is the number of tiles closed. The tile inside the eight blocked ones gets the
    // bits 0x70 beside its valid bit, so a second run finds nothing left to fill.
    EXPECT_EQ(map.FillOccHole(), 1);
    EXPECT_EQ(map.GetTile(c)->GetFlag(), 0x71u);
    EXPECT_EQ(map.FillOccHole(), 0);

    const char* tmp = std::getenv("BRISK_TEST_TMP");
    const std::filesystem::path dir = tmp ? tmp : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "occ.txt").string();
    map.PrintOcc(path);
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    // (0,31) is the tile at the pixel origin, so the listing begins at the top left corner of the
    // map.
    EXPECT_EQ(first, "<0,31> 1");
}

}  // namespace
