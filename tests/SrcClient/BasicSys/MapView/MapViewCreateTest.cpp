// A map view made from a map file: the map name, the terrain directory and grid offset
// taken from a cut map's file name, and the two failures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "MapViewTestSupport.h"
#include <boost/filesystem.hpp>

#include "BasicService.h"
#include "Display/DisplayMgr.h"
#include "Engine/FileUtils.h"
#include "FileSystem/IoServer.h"
#include "Platform/GlTestSupport.h"
#include "support/RecordingTrace.h"

using namespace mapviewtest;

namespace {

// Loads map views from files written into a fresh folder and checks what Create takes from the
// file's bytes and what from its name. SetUp serializes an empty 2048 x 1024 view into mapBytes;
// most tests write those bytes, whole or cut short, under names of different shapes, so that the
// name or the damage alone decides the outcome. CreateFrom then loads the file with the fixture's
// viewport, and the create struct is read back, since Create changes it. Messages are looked up in
// the recording trace.
class MapViewCreateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh writable folder under the one service hub of the test program.
        dir = gltest::TempPath("mapview-create-" + std::to_string(getpid()) + "/");
        // The folder name holds only the process id, so an earlier test of the same run may have
        // used the same folder; its files must go first.
        boost::filesystem::remove_all(dir);
        boost::filesystem::create_directories(dir);
        engine::FileUtils::getInstance()->setWritablePath(dir);
        g_useSimulateDirectory = true;
        // The service hub is global and TearDown leaves it alone, so it is created by the first
        // test that needs it and reused by the others.
        if (!__g_pBasicService) CreateBasicService(10, false, false);
        ASSERT_TRUE(__g_pBasicService && (__g_pBasicService->GetIOServer() || __g_pBasicService->CreateIOServer()));
        // A 2048 x 1024 map file, written by an empty view.
        ViewHolder empty;
        MapCreateStruct cs;
        cs.width = 2048;
        cs.height = 1024;
        XRect viewport(0, 0, 800, 480);
        cs.viewport = &viewport;
        ASSERT_TRUE(empty->Create(&cs));
        // The 8 MiB are only room to write in. After Serialize, buffer.size() is the length used,
        // and just that many bytes are kept.
        std::vector<char> bytes(size_t(8) << 20);
        basic_buffer buffer(bytes.data(), bytes.size());
        ASSERT_TRUE(empty->Serialize(buffer, false));
        mapBytes.assign(bytes.data(), buffer.size());
    }
    void TearDown() override {
        // The overload taking an error code keeps a failed cleanup from throwing out of TearDown.
        boost::system::error_code ec;
        boost::filesystem::remove_all(dir, ec);
    }
    // Takes a path relative to the writable folder and makes the missing parent folders first, as
    // the stream would not. For "Data/Map/plain.map" that is "Data/Map". A failed assertion leaves
    // only this helper, not the calling test.
    void Write(const std::string& gamePath, const std::string& bytes) {
        const std::string full = dir + gamePath;
        ASSERT_EQ(0, std::system(("mkdir -p '" + full.substr(0, full.rfind('/')) + "'").c_str()));
        std::ofstream(full, std::ios::binary) << bytes;
    }
    // The parameter hides the member of the same name: it is the terrain folder relative to the
    // writable one, ends in a slash, and Write puts the member in front. The description is four
    // 32-bit integers in native byte order, 16 bytes.
    void WriteTerrain(const std::string& dir) {
        std::string meta;
        for (int32_t v : {256, 256, 4096, 2048}) meta.append(reinterpret_cast<const char*>(&v), 4);
        Write(dir + "metainfo.mai", meta);
    }
    // The struct comes in by reference because the tests read what Create wrote into it, and it
    // points at the fixture's viewport, which outlives the call.
    bool CreateFrom(ViewHolder& view, const std::string& file, MapCreateStruct& cs) {
        cs.mapFile = file;
        cs.viewport = &viewport;
        return view->Create(&cs);
    }

    std::string dir;
    RecordingTrace trace;
    std::string mapBytes;
    XRect viewport{0, 0, 800, 480};
};

TEST_F(MapViewCreateTest, CutMapNameGivesTerrainDirectoryAndGridOffset) {
    Write("Data/Map/foo_cut_1_1.map", mapBytes);
    WriteTerrain("Data/Terrain/foo/");
    ViewHolder view;
    MapCreateStruct cs;
    // Both values differ from the expected results, so the checks below prove that the file name
    // overrides them.
    cs.terrainDir = "Data/Terrain/given/";
    cs.flag = true;
    ASSERT_TRUE(CreateFrom(view, "Data/Map/foo_cut_1_1.map", cs));
    EXPECT_EQ("Data/Terrain/foo/", cs.terrainDir);
    EXPECT_FALSE(cs.flag);
    EXPECT_EQ("foo_cut_1_1", view->GetMapName());
    EXPECT_EQ(2048, view->GetMapWidth());
    // The name gives grid 1,1. A grid is 1024 x 512 and a terrain piece 256 x 256, so the offset
    // in pieces is 1024 / 256 = 4 columns and 512 / 256 = 2 rows.
    EXPECT_EQ(4, view->GetTerrainRenderer().GetColumnOffset());
    EXPECT_EQ(2, view->GetTerrainRenderer().GetRowOffset());
    EXPECT_TRUE(trace.Has(TL_NORMAL, "Load Map Data/Map/foo_cut_1_1.map OK."));
}

TEST_F(MapViewCreateTest, StoredItemsAreMadeByTheFactoryAndListedNearTheCamera) {
    {
        // The source view lives only inside this block, so the view made below can know the two
        // items from the file alone.
        ViewHolder source;
        MapCreateStruct cs;
        cs.width = 2048;
        cs.height = 1024;
        cs.viewport = &viewport;
        ASSERT_TRUE(source->Create(&cs));
        XPoint near, far;
        source->WorldToTile(XPoint(300, 200), near);
        source->WorldToTile(XPoint(1900, 900), far);
        auto a = boost::make_shared<TestItem>(MIC_STATIC_OBJECT, "near");
        auto b = boost::make_shared<TestItem>(MIC_STATIC_OBJECT, "far");
        ASSERT_TRUE(source->AddItem(near, a));
        ASSERT_TRUE(source->AddItem(far, b));
        std::vector<char> bytes(size_t(8) << 20);
        basic_buffer buffer(bytes.data(), bytes.size());
        ASSERT_TRUE(source->Serialize(buffer, false));
        Write("Data/Map/items.map", std::string(bytes.data(), buffer.size()));
    }
    TestFactory factory;
    ViewHolder view;
    MapCreateStruct cs;
    cs.mapFile = "Data/Map/items.map";
    cs.viewport = &viewport;
    ASSERT_TRUE(view->Create(&cs, &factory));
    EXPECT_EQ(std::vector<int>({0, 0}), factory.calls);
    // 2048 x 1024 is 2 x 2 grids, all around a camera at the top-left.
    ASSERT_EQ(2u, view->GetObjectList().size());
    // Sorted, so that the check does not depend on the order in which the grids were listed.
    std::vector<std::string> ids;
    for (const auto& item : view->GetObjectList()) ids.push_back(item->GetResID());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::vector<std::string>({"far", "near"}), ids);
}

TEST_F(MapViewCreateTest, NamesOfOtherShapesKeepTheGivenDirectory) {
    // In turn: no "cut" part, an extra part after the numbers, and no numbers at all. No terrain
    // description is written to the given folder, and Create still has to succeed.
    for (const char* name : {"Data/Map/foo_1_1.map", "Data/Map/foo_cut_1_1_x.map", "Data/Map/plain.map"}) {
        Write(name, mapBytes);
        ViewHolder view;
        MapCreateStruct cs;
        cs.terrainDir = "Data/Terrain/given/";
        ASSERT_TRUE(CreateFrom(view, name, cs)) << name;
        EXPECT_EQ("Data/Terrain/given/", cs.terrainDir) << name;
        EXPECT_EQ(0, view->GetTerrainRenderer().GetColumnOffset()) << name;
    }
}

TEST_F(MapViewCreateTest, NegativeGridOffsetInTheNameIsClamped) {
    Write("Data/Map/foo_cut_-3_1.map", mapBytes);
    WriteTerrain("Data/Terrain/foo/");
    ViewHolder view;
    MapCreateStruct cs;
    ASSERT_TRUE(CreateFrom(view, "Data/Map/foo_cut_-3_1.map", cs));
    // Each axis is clamped on its own: column -3 becomes 0, while row 1 still gives 2 pieces.
    EXPECT_EQ(0, view->GetTerrainRenderer().GetColumnOffset());
    EXPECT_EQ(2, view->GetTerrainRenderer().GetRowOffset());
    EXPECT_TRUE(trace.Has(TL_ERROR, "grid offset -3,1 clamped to 0"));
}

TEST_F(MapViewCreateTest, TheDisplayManagerMakesReplacesAndResizesItsMapView) {
    Write("Data/Map/plain.map", mapBytes);
    DisplayMgr* display = DisplayMgr::GetInstance();
    MapCreateStruct cs;
    cs.mapFile = "Data/Map/plain.map";
    cs.viewport = &viewport;
    IMapView* first = display->CreateMapView(&cs);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, display->GetMapView());
    display->OnDisplaySizeChanged(400, 300, nullptr);
    EXPECT_EQ(400, first->GetViewportRect().Width());
    EXPECT_EQ(300, first->GetViewportRect().Height());
    EXPECT_TRUE(trace.Has(TL_NORMAL, "display size changed [400, 300]"));

    // The failed creation releases the previous view before it fails, so "first" must not be used
    // from here on. It also leaves the display manager, which outlives this test, without a view.
    MapCreateStruct missing;
    missing.mapFile = "Data/Map/none.map";
    missing.viewport = &viewport;
    EXPECT_EQ(nullptr, display->CreateMapView(&missing)) << "the old view is released first";
    EXPECT_EQ(nullptr, display->GetMapView());
    display->OnDisplaySizeChanged(640, 480, nullptr);  // no view: only traced
}

TEST_F(MapViewCreateTest, MissingOrBrokenFilesFail) {
    {
        ViewHolder view;
        MapCreateStruct cs;
        EXPECT_FALSE(CreateFrom(view, "Data/Map/none.map", cs));
        EXPECT_TRUE(trace.Has(TL_NORMAL, "ERROR: 加载Map文档 failed!"));
    }
    // The first 100 bytes make a file that opens but ends too early, so the failure comes from
    // reading the map and not from finding it.
    Write("Data/Map/broken.map", mapBytes.substr(0, 100));
    ViewHolder view;
    MapCreateStruct cs;
    EXPECT_FALSE(CreateFrom(view, "Data/Map/broken.map", cs));
    EXPECT_TRUE(trace.Has(TL_NORMAL, "ERROR: Create, Serialize failed!"));
    // A broken terrain description fails the view too.
    Write("Data/Map/foo_cut_0_0.map", mapBytes);
    // Eight bytes are half of a full description. The map file itself is whole and its "_cut_0_0"
    // name leads to this folder, so only the terrain can fail the view.
    Write("Data/Terrain/foo/metainfo.mai", std::string(8, '\0'));
    ViewHolder cut;
    MapCreateStruct cs2;
    EXPECT_FALSE(CreateFrom(cut, "Data/Map/foo_cut_0_0.map", cs2));
}

}  // namespace
