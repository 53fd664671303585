#pragma once
// Frames of the sample data (samples/Data, made by samples/tools): the copy a first start
// makes into the writable folder, the sample map's view and the sample terrain's colours.
#include <cstdlib>
#include <string>

#include <boost/filesystem.hpp>

#include "Display/DisplayMgr.h"
#include "MapView/MapView.h"
#include "Platform/GlTestSupport.h"
#include "SrcKernel/Render/texture/TextureFixtures.h"
#include "memory/HeapMgr.h"
#include "resource/ResourceMgr.h"

namespace samplefix {

// Copies samples/Data under `writable` (its "Data/"); false when BRISK_SOURCE_DIR is not set.
inline bool CopySampleData(const std::string& writable) {
    const char* source = std::getenv("BRISK_SOURCE_DIR");
    if (!source) return false;
    const boost::filesystem::path from = boost::filesystem::path(source) / "samples" / "Data";
    for (boost::filesystem::recursive_directory_iterator it(from), end; it != end; ++it) {
        const boost::filesystem::path to = writable + "/Data/" + it->path().lexically_relative(from).string();
        if (boost::filesystem::is_directory(it->path()))
            boost::filesystem::create_directories(to);
        else
            boost::filesystem::copy_file(it->path(), to, boost::filesystem::copy_options::overwrite_existing);
    }
    return true;
}

// The sample map (1024 x 512, empty or read from a map file) in a w x h viewport scrolled
// to (100, 50); null when it could not be made. The caller releases it.
inline MapView* MakeSampleMapView(int w, int h, const std::string& mapFile = std::string()) {
    MapView* view = new MapView();
    MapCreateStruct cs;
    cs.width = 1024;
    cs.height = 512;
    cs.mapFile = mapFile;
    cs.terrainDir = "Data/Terrain/sample/";
    XRect viewport(0, 0, w, h);
    cs.viewport = &viewport;
    if (!view->Create(&cs) || !view->ScrollViewport(100, 50)) {
        view->Release();
        return nullptr;
    }
    return view;
}

// The pieces a 480 x 320 viewport at (100, 50) shows: columns 0 to 2 of both rows.
inline bool VisiblePiecesLoaded(MapView& view) {
    for (int i : {0, 1, 2, 4, 5, 6})
        if (!view.GetTerrainRenderer().GetPieces()[size_t(i)].pic.lock()) return false;
    return true;
}

// The sample terrain's formula (samples/tools/make_sample_map.py): 256-px pieces in a
// 4 x 2 grid, each a checker of 32-px squares in its colour and three quarters of it.
inline gltest::Rgba TerrainAt(int wx, int wy) {
    static const int kBases[8][3] = {{70, 140, 60}, {90, 160, 70},  {150, 130, 80}, {60, 120, 150},
                                     {110, 170, 90}, {170, 150, 100}, {80, 110, 60},  {130, 100, 70}};
    const int* b = kBases[(wy / 256) * 4 + wx / 256];
    const int lx = wx % 256, ly = wy % 256;
    const bool dark = ((lx / 32) + (ly / 32)) % 2 != 0;
    return dark ? gltest::Rgba{b[0] * 3 / 4, b[1] * 3 / 4, b[2] * 3 / 4, 255} : gltest::Rgba{b[0], b[1], b[2], 255};
}

// A GL frame over the sample data: StartSample makes the frame, the resource and display
// managers and the terrain canvas; TearDown releases them.
class SampleFrameTest : public texfix::TextureFileTest {
protected:
    void TearDown() override {
        if (!IsSkipped()) {
            DisplayMgr::GetInstance()->Release();
            HeapMgr::GetInstance()->Release();
            ResourceMgr::GetInstance()->Release();
        }
        texfix::TextureFileTest::TearDown();
    }
    ::testing::AssertionResult StartSample(int w, int h) {
        UseFrame(w, h, w, h);
        IDisplayMgr* display = nullptr;
        if (!ResourceMgr::GetInstance()->Create()) return ::testing::AssertionFailure() << "no resource manager";
        if (!CreateDisplayMgr(3, &display)) return ::testing::AssertionFailure() << "no display manager";
        if (!GetRenderSystem()->CreateTerrainBufferCanvas(w, h)) return ::testing::AssertionFailure() << "no terrain canvas";
        return ::testing::AssertionSuccess();
    }
};

}  // namespace samplefix
