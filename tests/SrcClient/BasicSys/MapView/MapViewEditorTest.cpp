// The map view's editor outputs: cuts of grids saved as map files (names, sizes,
// refusals, large cuts written whole) and the debug overlays on a recording canvas.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

#include <boost/filesystem.hpp>

#include "BasicService.h"
#include "Engine/FileUtils.h"
#include "FileSystem/IoServer.h"
#include "IBitmap.h"
#include "MapViewTestSupport.h"
#include "Platform/GlTestSupport.h"
#include "support/RecordingTrace.h"

using namespace mapviewtest;

namespace {

// Checks what the map view produces for editing: cuts saved as files, debug overlays and the
// reduced world picture. The first fixture writes a map file, loads it into its view, saves cuts
// with SaveMap and reads them back as map models to compare sizes and blocked tiles. The second
// draws overlays on a canvas that records text and position of each call, choosing them through
// the draw flags. The draw settings are global, so both fixtures clear their source in TearDown.
// The third draws the world picture under a GL fixture.
class MapViewEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from default settings, whatever an earlier test installed.
        UseTestSettings(MapDrawSettings());
        dir = gltest::TempPath("mapview-editor-" + std::to_string(getpid()) + "/");
        boost::filesystem::remove_all(dir);
        boost::filesystem::create_directories(dir + "Data/Map");
        engine::FileUtils::getInstance()->setWritablePath(dir);
        g_useSimulateDirectory = true;
        if (!__g_pBasicService) CreateBasicService(10, false, false);
        ASSERT_TRUE(__g_pBasicService && (__g_pBasicService->GetIOServer() || __g_pBasicService->CreateIOServer()));
    }
    void TearDown() override {
        SetMapDrawSettingsSource(nullptr);
        boost::system::error_code ec;
        boost::filesystem::remove_all(dir, ec);
    }

    // A map file "Data/Map/<name>.map" of the size, with a few tiles blocked, loaded as a view.
    void MakeMap(const std::string& name, int w, int h, const std::vector<XPoint>& blockedWorld = {}) {
        {
            // The map goes through a file because SaveMap needs a map name, and a view created
            // from a size alone has none. This first view only blocks the tiles and writes the
            // file.
            ViewHolder empty;
            MapCreateStruct cs;
            cs.width = w;
            cs.height = h;
            XRect viewport(0, 0, 800, 480);
            cs.viewport = &viewport;
            ASSERT_TRUE(empty->Create(&cs));
            // The points are world pixels, so each is turned into its tile by the same view that
            // blocks it.
            for (const XPoint& p : blockedWorld) {
                XPoint tile;
                empty->WorldToTile(p, tile);
                empty->SetTerrainBlock(tile);
            }
            // Room for the largest map used here, 10 x 10 grids; only the part filled by Serialize
            // reaches the file.
            std::vector<char> bytes(size_t(64) << 20);
            basic_buffer buffer(bytes.data(), bytes.size());
            ASSERT_TRUE(empty->Serialize(buffer, false));
            std::ofstream(dir + "Data/Map/" + name + ".map", std::ios::binary).write(bytes.data(), buffer.size());
        }
        MapCreateStruct cs;
        cs.mapFile = "Data/Map/" + name + ".map";
        XRect viewport(0, 0, 800, 480);
        cs.viewport = &viewport;
        ASSERT_TRUE(view->Create(&cs));
        // The name is the file name without folder and extension, and it becomes the first part of
        // every saved cut's name.
        ASSERT_EQ(name, view->GetMapName());
    }
    // A file that cannot be opened gives an empty string, which callers have to tell from a real
    // map.
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The saved file read back as a map model.
    void Load(const std::string& bytes, MapContainer& map) {
        // The buffer wants writable memory, so it works on a copy and the caller's bytes stay
        // untouched.
        std::string copy = bytes;
        basic_buffer buffer(&copy[0], copy.size());
        ASSERT_TRUE(map.Create(nullptr, buffer, nullptr, nullptr, "cut"));
    }

    std::string dir;
    ViewHolder view;
    RecordingTrace trace;
};

// Both kinds of slash separate. A path without a separator, with its only one at the very start,
// or with one at the end gives an empty name.
TEST(MapViewPaths, ExtractDirNameFromPathTakesTheLastPieceWithinTheBuffer) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"Data/Map/town", "town"}, {"Data\\Terrain\\forest", "forest"}, {"a/b\\c", "c"},
        {"plain", ""},             {"/root", ""},                        {"dir/", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so an empty result proves that the function wrote the terminator
        // instead of leaving the buffer alone.
        char out[32] = "old";
        MapView::ExtractDirNameFromPath(c.path, out, sizeof(out));
        EXPECT_STREQ(out, c.name) << c.path;
    }
    // Five bytes hold four characters and the terminator, hence "long". A size of 0 leaves no room
    // even for the terminator, so nothing may be written. The null path at the end must clear the
    // "long" left here.
    char small[5];
    MapView::ExtractDirNameFromPath("Data/Map/longname", small, sizeof(small));
    EXPECT_STREQ(small, "long") << "cut to the buffer, terminated";
    char untouched[4] = "abc";
    MapView::ExtractDirNameFromPath("x/y", untouched, 0);
    EXPECT_STREQ(untouched, "abc");
    MapView::ExtractDirNameFromPath(nullptr, small, sizeof(small));
    EXPECT_STREQ(small, "");
}

TEST_F(MapViewEditorTest, SaveMapRefusesBadCutsAndNames) {
    // 4096 x 2048 is 4 x 4 grids, numbered 0 to 3. Both corners of a cut are inclusive, and it has
    // to span at least two grids each way, so columns 3 to 3 are refused, and so is a start at
    // column 4.
    MakeMap("town", 4096, 2048);
    struct Case {
        const char* why;
        std::string name;
        long c0, r0, c1, r1;
    };
    const Case cases[] = {
        {"one grid wide", "cut", 3, 2, 3, 5},
        {"one grid high", "cut", 1, 1, 2, 1},
        {"reversed", "cut", 2, 2, 1, 1},
        {"empty name", "", 1, 1, 2, 2},
        {"folder in the name", "../../x", 1, 1, 2, 2},
        {"separator", "a/b", 1, 1, 2, 2},
        {"dot", "cut.x", 1, 1, 2, 2},
        {"space", "my cut", 1, 1, 2, 2},
        {"negative start", "cut", -1, 0, 1, 1},
        {"starts past the map", "cut", 4, 0, 5, 1},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(view->SaveMap(c.name, c.c0, c.r0, c.c1, c.r1)) << c.why;
    }
    // Counts through the whole folder tree, so a file left behind by a refused call is found
    // wherever under the test folder it landed.
    size_t files = 0;
    for (boost::filesystem::recursive_directory_iterator it(dir), end; it != end; ++it)
        if (boost::filesystem::is_regular_file(it->path())) ++files;
    EXPECT_EQ(1u, files) << "only the source map exists";
}

TEST_F(MapViewEditorTest, SaveMapWithoutMapNameIsRefused) {
    MapCreateStruct cs;
    cs.width = 4096;
    cs.height = 2048;
    XRect viewport(0, 0, 800, 480);
    cs.viewport = &viewport;
    // Created from a size, the view has no map name to begin the file name with. The cut itself,
    // grids 0,0 to 1,1, would be valid.
    ASSERT_TRUE(view->Create(&cs));
    EXPECT_FALSE(view->SaveMap("cut", 0, 0, 1, 1));
}

TEST_F(MapViewEditorTest, SaveMapWritesTheCutWithItsSizeAndTiles) {
    // 3584 x 1536: grid column 3 and row 2 end early. Block one tile inside the cut.
    const XPoint blocked(2048 + 300, 512 + 200);
    MakeMap("town", 3584, 1536, {blocked});
    struct Case {
        std::string name;
        long c0, r0, c1, r1;
        int w, h;
    };
    // Corners are inclusive: columns 1 to 2 and rows 1 to 2 give 2 x 1024 by 2 x 512. For the
    // second cut, columns 2 to 3 run from x = 2048 to the map's end at 3584, so 1536 remain.
    const Case cases[] = {
        {"cut", 1, 1, 2, 2, 2048, 1024},
        {"edge-1", 2, 1, 3, 2, 1536, 1024},  // the map ends inside grid column 3
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(view->SaveMap(c.name, c.c0, c.r0, c.c1, c.r1)) << c.name;
        // The name is map, cut, first column and first row, for example "town_edge-1_2_1.map".
        const std::string file = dir + "Data/Map/town_" + c.name + "_" + std::to_string(c.c0) + "_" +
                                 std::to_string(c.r0) + ".map";
        const std::string bytes = Read(file);
        ASSERT_FALSE(bytes.empty()) << file;
        EXPECT_LT(bytes.size(), size_t(1) << 20) << "only the bytes used are written";
        MapContainer cut;
        Load(bytes, cut);
        EXPECT_EQ(c.w, cut.GetMapWidth()) << c.name;
        EXPECT_EQ(c.h, cut.GetMapHeight()) << c.name;
        XPoint tile;
        // The cut's first grid becomes its origin. World (2348, 712) turns into (1324, 200) in the
        // first cut and (300, 200) in the second.
        cut.GetMapCoordinate().WorldToTile(XPoint(blocked.x - int(c.c0) * 1024, blocked.y - int(c.r0) * 512), tile);
        EXPECT_TRUE(cut.IsTerrainBlock(tile)) << c.name << ": the blocked tile moved with the cut";
        // A free tile close by shows that the cut did not come out blocked throughout.
        EXPECT_FALSE(cut.IsTerrainBlock(XPoint(tile.x + 2, tile.y))) << c.name;
    }
}

TEST_F(MapViewEditorTest, LargeCutIsWrittenWhole) {
    // 10 x 10 grids hold more tiles than one snapshot array; the last tile is blocked.
    const XPoint last(9 * 1024 + 500, 9 * 512 + 250);
    MakeMap("wide", 10 * 1024, 10 * 512, {last});
    XPoint source;
    view->WorldToTile(last, source);
    // Checked in the source first, so that a failure further down points at saving or loading. The
    // point lies in grid 9,9, so it would be lost if the end of the cut were not written.
    ASSERT_TRUE(view->IsTerrainBlock(source));
    ASSERT_TRUE(view->SaveMap("all", 0, 0, 9, 9));
    MapContainer cut;
    Load(Read(dir + "Data/Map/wide_all_0_0.map"), cut);
    EXPECT_EQ(10 * 1024, cut.GetMapWidth());
    XPoint tile;
    cut.GetMapCoordinate().WorldToTile(last, tile);
    EXPECT_TRUE(cut.IsTerrainBlock(tile));
}

TEST_F(MapViewEditorTest, SaveMapAnswersFalseWhenTheFileCannotBeWritten) {
    MakeMap("town", 4096, 2048);
    // A folder where the file should go.
    boost::filesystem::create_directories(dir + "Data/Map/town_cut_1_1.map");
    // Name and corners are valid, so false can only come from opening the file.
    EXPECT_FALSE(view->SaveMap("cut", 1, 1, 2, 2));
    EXPECT_TRUE(trace.HasAnyLevel("cannot open"));
}

// ---- debug overlays

class MapViewDebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        MapCreateStruct cs;
        cs.width = 4096;
        cs.height = 2048;
        XRect viewport(0, 0, 800, 480);
        cs.viewport = &viewport;
        ASSERT_TRUE(view->Create(&cs));
    }
    void TearDown() override { SetMapDrawSettingsSource(nullptr); }
    // The flags must be installed before drawing, since the view reads them from the settings
    // source. Each call uses a new canvas, so the entries belong to this one drawing.
    std::vector<RecordingCanvas::Entry> Debug(unsigned long flags) {
        MapDrawSettings s;
        s.drawFlags = flags;
        UseTestSettings(s);
        RecordingCanvas canvas;
        view->DrawDebugInfo(&canvas);
        return canvas.entries;
    }
    static int Count(const std::vector<RecordingCanvas::Entry>& e, const std::string& text) {
        return int(std::count_if(e.begin(), e.end(), [&](const RecordingCanvas::Entry& x) { return x.text == text; }));
    }
    ViewHolder view;
};

// The mask is not zero: 0x8 and 0x800 are set, and neither may draw anything here.
TEST_F(MapViewDebugTest, NoFlagsDrawNothing) { EXPECT_TRUE(Debug(0x808).empty()); }

TEST_F(MapViewDebugTest, GridRectanglesWithLabelsOverTheViewport) {
    ASSERT_TRUE(view->ScrollViewport(1100, 600));  // viewport (1100, 600) - (1900, 1080)
    const std::vector<RecordingCanvas::Entry> e = Debug(0x1);
    // 1024 x 512 cells: ox 76, one column -> x = -76; oy 88, two rows -> y = -88, 424.
    auto at = [&](const std::string& text, int x, int y) {
        // Text and position must match in the same entry, because labels of different cells share
        // positions and boxes share their text.
        return std::any_of(e.begin(), e.end(),
                           [&](const RecordingCanvas::Entry& v) { return v.text == text && v.x == x && v.y == y; });
    };
    EXPECT_TRUE(at("1,1(1024,512)", -76 + 2, -88 + 2));
    EXPECT_TRUE(at("1,2(1024,512)", -76 + 2, 424 + 2));
    EXPECT_TRUE(at("box", -76, -88));
    // 512 x 512 cells: ox 76, columns 2 -> x = -76, 436; rows as above.
    EXPECT_TRUE(at("2,1(512,512)", -76 + 2, -88 + 2));
    EXPECT_TRUE(at("3,2(512,512)", 436 + 2, 424 + 2));
    // At 1024 x 512, one column and two rows touch the viewport, which makes 2 boxes. At 512 x
    // 512, two columns and two rows make 4.
    EXPECT_EQ(2 + 4, Count(e, "box"));
    EXPECT_GT(Count(e, "line"), 8) << "tile lines and grid lines";
}

TEST_F(MapViewDebugTest, HeroCoordinatesWithTheBlockFlag) {
    EXPECT_TRUE(Debug(0x2).empty()) << "no hero, no icon";
    auto hero = boost::make_shared<LoggedItem>("hero", nullptr);
    XPoint tile;
    view->WorldToTile(XPoint(300, 200), tile);
    ASSERT_TRUE(view->AddItem(tile, hero));
    view->SetHeroMapView(hero);
    const std::vector<RecordingCanvas::Entry> e = Debug(0x2);
    // An item stands at its tile's own point, not at the (300, 200) used to find the tile, so the
    // expected text is built from the position read back.
    const XPoint w = hero->GetWorld();
    char want[160];
    std::snprintf(want, sizeof(want), "player tile :(%d,%d), world:(%d,%d), grid:(%d,%d)", tile.x, tile.y, w.x, w.y,
                  0, 0);
    ASSERT_EQ(2u, e.size());
    EXPECT_EQ(want, e[0].text);
    EXPECT_EQ("A", e[1].text);
    EXPECT_EQ(view->WorldToScreen(w).x, e[1].x);
    EXPECT_EQ(view->WorldToScreen(w).y, e[1].y);
}

TEST_F(MapViewDebugTest, DrawRectOutlinesInsideTheRectangle) {
    RecordingCanvas canvas;
    XRect r(10, 20, 30, 40);
    view->DrawRect(&canvas, r, WPixel(1, 2, 3));
    ASSERT_EQ(4u, canvas.entries.size());
    // Corners clockwise from the top left. Right and bottom are exclusive, so 30 and 40 give the
    // last pixels 29 and 39.
    const int want[4][2] = {{10, 20}, {29, 20}, {29, 39}, {10, 39}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(want[i][0], canvas.entries[size_t(i)].x);
        EXPECT_EQ(want[i][1], canvas.entries[size_t(i)].y);
    }
}

}  // namespace

namespace {

class WorldPictureTest : public gltest::GlTest {};

TEST_F(WorldPictureTest, WorldPictureIsMadeOnceAtTheFirstScale) {
    UseFrame(480, 320, 480, 320);
    ViewHolder view;
    MapCreateStruct cs;
    cs.width = 2048;
    cs.height = 1024;
    XRect viewport(0, 0, 800, 480);
    cs.viewport = &viewport;
    ASSERT_TRUE(view->Create(&cs));
    // Scrolled off the corner, so that a viewport not restored after drawing the world picture
    // shows in the comparison below.
    ASSERT_TRUE(view->ScrollViewport(300, 200));
    const XRect before = view->GetViewportRect();
    boost::shared_ptr<IBitmap> first = view->GetWorldBmp(2);
    ASSERT_TRUE(first);
    // Scale divides the map: 2048 / 2 by 1024 / 2. A new picture at scale 4 would be 512 x 256,
    // but the second call must return this same object.
    EXPECT_EQ(1024, first->GetWidth());
    EXPECT_EQ(512, first->GetHeight());
    EXPECT_EQ(first, view->GetWorldBmp(4)) << "later scales get the kept picture";
    const XRect after = view->GetViewportRect();
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
    EXPECT_EQ(before.Width(), after.Width());
    EXPECT_EQ(before.Height(), after.Height());
    EXPECT_FALSE(view->SaveToBitmap(0)) << "scale 0 refused";
}

}  // namespace
