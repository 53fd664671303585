// The terrain layer: its description file, the pieces it lists and requests around the
// viewport, and the pieces it draws through the terrain buffer canvas once they are ready.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

#include "ICanvas.h"
#include "IRenderSystem.h"
#include "MapView/MapDrawSettings.h"
#include "MapView/TerrainLayerRenderer.h"
#include "SrcKernel/Render/texture/TextureFixtures.h"
#include "WCanvas.h"
#include "resource/ResourceLoadThread.h"
#include "resource/ResourceMgr.h"

using namespace texfix;

namespace {

// File names are appended directly, so the closing slash is needed.
const char* const kDir = "Data/Terrain/t/";

// Gives each piece number its own colour, so a pixel tells which piece was drawn there. Piece 1 is
// (40, 230, 90) and piece 2 is (80, 205, 180); the remainders keep the channels within 0 to 255.
gltest::Rgba PieceColour(int number) {
    return gltest::Rgba{(number * 40) % 256, 255 - (number * 25) % 256, (number * 90) % 256, 255};
}

// Writes small terrain folders for the renderer to read and compares frame pixels with the piece
// colours. The settings source, the load mode and the resource manager are shared by the whole
// program, so TearDown resets them before the base class cleans up.
class TerrainTest : public TextureFileTest {
protected:
    void TearDown() override {
        if (!IsSkipped()) {
            SetMapDrawSettingsSource(nullptr);
            ResourceLoadThread::GetInstance()->SetSyncLoadMode(false);
            ResourceMgr::GetInstance()->Release();
        }
        TextureFileTest::TearDown();
    }

    // Writes four 32-bit values, piece width and height, then picture width and height, followed
    // by a tail. The default keep of 16 writes everything, tail included; any other value cuts the
    // file to that many bytes, so 12 loses the picture height.
    void WriteMeta(int pw, int ph, int w, int h, size_t keep = 16, const char* dir = kDir) {
        Bytes b;
        Put32(b, uint32_t(pw));
        Put32(b, uint32_t(ph));
        Put32(b, uint32_t(w));
        Put32(b, uint32_t(h));
        b += "tail bytes are ignored";
        WriteGameFile(std::string(dir) + "metainfo.mai", b.substr(0, keep == 16 ? b.size() : keep));
    }
    // Pieces of one colour each, numbered from 1.
    void WritePieces(int count, int pw, int ph) {
        char name[32];
        for (int i = 1; i <= count; ++i) {
            std::snprintf(name, sizeof(name), "%04d.png", i);
            WriteGameFile(std::string(kDir) + name, Png(pw, ph, PieceColour(i)));
        }
    }
    // Tests count y from the top, while At counts from the bottom: in a frame 32 high, y 4 is read
    // at row 27.
    gltest::Rgba FrameAt(int x, int y, int frameH) { return At(x, frameH - 1 - y); }
    // The buffer canvas leaves its own clear colour behind.
    void NewFrame() {
        // Without this reset, pixels that no piece covers could not be compared with black.
        glClearColor(0, 0, 0, 1);
        engine::Director::getInstance()->beginFrame();
    }
};

// Part pieces count as whole ones: 1000 / 256 gives 4 across and 600 / 256 gives 3 down, so 12 in
// all. The grid offset of 1, 1 becomes 4 columns and 2 rows, which is 1024 x 512 pixels at this
// piece size.
TEST_F(TerrainTest, DescriptionListsPiecesRowByRowAndPlacesTheMap) {
    WriteMeta(256, 256, 1000, 600);
    TerrainLayerRenderer t;
    XRect view(0, 0, 800, 480);
    ASSERT_TRUE(t.Create(4096, 2048, kDir, &view, 1, 1));
    EXPECT_EQ(4, t.GetPiecesAcross());
    EXPECT_EQ(3, t.GetPiecesDown());
    ASSERT_EQ(12u, t.GetPieces().size());
    for (int i = 0; i < 12; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "Data/Terrain/t/%04d.png", i + 1);
        EXPECT_EQ(name, t.GetPieces()[size_t(i)].name);
        EXPECT_EQ(i + 1, t.GetPieces()[size_t(i)].number);
        EXPECT_TRUE(t.GetPieces()[size_t(i)].load);
    }
    EXPECT_EQ(4, t.GetColumnOffset());
    EXPECT_EQ(2, t.GetRowOffset());
    EXPECT_EQ("Data/Terrain/t/mask/t.png", t.GetMaskPath());
    t.Release();
    EXPECT_TRUE(t.GetPieces().empty());
    EXPECT_EQ("Data/Terrain/t/mask/t.png", t.GetMaskPath()) << "the mask path stays";
}

// A map without terrain is valid, so Create answers true here. Only a description that exists but
// cannot be used makes it fail.
TEST_F(TerrainTest, NoDirectoryOrNoDescriptionMeansNoTerrain) {
    TerrainLayerRenderer t;
    XRect view(0, 0, 100, 100);
    EXPECT_TRUE(t.Create(1024, 512, "", &view, 0, 0));
    EXPECT_TRUE(t.GetPieces().empty());
    EXPECT_TRUE(t.Create(1024, 512, "Data/Terrain/none/", &view, 0, 0));
    EXPECT_EQ("", t.GetTerrainDir());
    EXPECT_TRUE(t.GetPieces().empty());
}

TEST_F(TerrainTest, DescriptionsThatMakeNoSenseAreRefusedWithATrace) {
    struct Case {
        const char* name;
        int pw, ph, w, h;
        size_t keep;
        const char* traced;
    };
    // The last case has sides that are valid alone, but whose product does not fit in 32 bits; it
    // has to end at the piece limit.
    const Case cases[] = {
        {"shorter than 16 bytes", 256, 256, 1000, 600, 12, "12 bytes, a description needs 16"},
        {"piece width 0", 0, 256, 1000, 600, 16, "piece size 0 x 256 refused"},
        {"negative piece height", 256, -4, 1000, 600, 16, "piece size 256 x -4 refused"},
        {"huge piece", 1 << 24, 256, 1000, 600, 16, "piece size 16777216 x 256 refused"},
        {"picture width 0", 256, 256, 0, 600, 16, "picture size 0 x 600 refused"},
        {"negative picture height", 256, 256, 1000, -600, 16, "picture size 1000 x -600 refused"},
        {"absurd picture", 1, 1, INT_MAX, INT_MAX, 16, "makes more than 100000 pieces"},
    };
    for (const Case& c : cases) {
        // Messages of the case before must not satisfy the checks of this one.
        trace.Clear();
        WriteMeta(c.pw, c.ph, c.w, c.h, c.keep);
        TerrainLayerRenderer t;
        XRect view(0, 0, 100, 100);
        EXPECT_FALSE(t.Create(1024, 512, kDir, &view, 0, 0)) << c.name;
        EXPECT_TRUE(t.GetPieces().empty()) << c.name;
        EXPECT_TRUE(trace.Has(TL_ERROR, c.traced)) << c.name;
        EXPECT_TRUE(trace.Has(TL_ERROR, "Data/Terrain/t/metainfo.mai")) << c.name << ": the file is named";
    }
}

TEST_F(TerrainTest, NegativeGridOffsetIsClampedWithATrace) {
    WriteMeta(256, 256, 4096, 2048);
    TerrainLayerRenderer t;
    XRect view(0, 0, 100, 100);
    // Create still succeeds, and only the negative axis is set to 0; the row offset of 1 still
    // becomes 2.
    ASSERT_TRUE(t.Create(2048, 1024, kDir, &view, -3, 1));
    EXPECT_EQ(0, t.GetColumnOffset());
    EXPECT_EQ(2, t.GetRowOffset());
    EXPECT_TRUE(trace.Has(TL_ERROR, "grid offset -3,1 clamped to 0"));
}

// The expected width radius is the viewport width over 1024, rounded up, and the height radius is
// half of that, rounded up: 2049 gives 3 and 2. The cases sit on both sides of each step. No
// terrain folder is needed for this.
TEST_F(TerrainTest, LoadRadiusFollowsTheViewportWidth) {
    struct Case {
        int width;
        XSize radius;
    };
    const Case cases[] = {{640, {1, 1}}, {1024, {1, 1}}, {1025, {2, 1}}, {2048, {2, 1}}, {2049, {3, 2}}};
    for (const Case& c : cases) {
        TerrainLayerRenderer t;
        XRect view(0, 0, c.width, 300);
        ASSERT_TRUE(t.Create(4096, 2048, "", &view, 0, 0));
        EXPECT_EQ(c.radius.width, t.GetTerrainLoadRadius().width) << c.width;
        EXPECT_EQ(c.radius.height, t.GetTerrainLoadRadius().height) << c.width;
    }
}

// The range reaches two pieces each way from the one under the viewport centre, then is cut to 0
// to 15. In the top-left case the centre (400, 300) lies in piece (1, 1), so -1 to 3 becomes 0 to
// 3. Only the range is checked, so the pictures need not exist.
TEST_F(TerrainTest, PiecesAroundTheViewportCentreAreRequestedClampedToTheGrid) {
    WriteMeta(256, 256, 4096, 4096);  // 16 x 16 pieces, none written
    struct Case {
        const char* name;
        XRect view;
        XRect range;  // first column, first row, last column, last row
    };
    const Case cases[] = {
        {"centred in piece (10, 10)", {2288, 2388, 3088, 2988}, {8, 8, 12, 12}},
        {"top-left corner", {0, 0, 800, 600}, {0, 0, 3, 3}},
        {"bottom-right corner", {3296, 3496, 4096, 4096}, {12, 12, 15, 15}},
    };
    for (const Case& c : cases) {
        TerrainLayerRenderer t;
        XRect view = c.view;
        ASSERT_TRUE(t.Create(4096, 4096, kDir, &view, 0, 0)) << c.name;
        const XRect r = t.GetLastLoadRange();
        EXPECT_EQ(c.range.left, r.left) << c.name;
        EXPECT_EQ(c.range.top, r.top) << c.name;
        EXPECT_EQ(c.range.right, r.right) << c.name;
        EXPECT_EQ(c.range.bottom, r.bottom) << c.name;
    }
    // A scroll that moves requests again; one that does not, does not.
    TerrainLayerRenderer t;
    XRect view(0, 0, 800, 600);
    ASSERT_TRUE(t.Create(4096, 4096, kDir, &view, 0, 0));
    EXPECT_FALSE(t.ScrollViewport(-10, 0));
    // The centre moves to (2400, 2300), in column 9, so the range starts at column 7.
    EXPECT_TRUE(t.ScrollViewport(2000, 2000));
    EXPECT_EQ(7, t.GetLastLoadRange().left);
    EXPECT_TRUE(t.MoveViewportTo(0, 0));
    EXPECT_EQ(0, t.GetLastLoadRange().left);
    // A refused size leaves the old width in place.
    EXPECT_FALSE(t.NotifyViewportSizeChanged(0, 600, nullptr));
    EXPECT_EQ(800, t.GetViewportWidth());
}

TEST_F(TerrainTest, PiecesAreDrawnThroughTheBufferCanvasOnlyOnceReady) {
    // 2 x 2 pieces of 16 x 16; the map is twice as wide as the picture.
    WriteMeta(16, 16, 32, 32);
    WritePieces(4, 16, 16);
    UseFrame(64, 32, 64, 32);
    ASSERT_TRUE(ResourceMgr::GetInstance()->Create());  // starts the background loader
    ICanvasPtr buffer = GetRenderSystem()->CreateTerrainBufferCanvas(64, 32);
    ASSERT_TRUE(buffer);
    TerrainLayerRenderer t;
    XRect view(0, 0, 64, 32);
    ASSERT_TRUE(t.Create(64, 32, kDir, &view, 0, 0));
    WCanvas screen;

    // The first requests only start background loads: nothing is drawn yet.
    t.OnDraw(&screen);
    Reread();
    EXPECT_TRUE(Near("not ready", FrameAt(4, 4, 32), gltest::kBlack));

    // Loading runs on another thread, so this polls for at most 400 rounds of at least 2 ms. It
    // waits for index 3, the last of the four pieces, and asks for the pieces again in each round.
    for (int i = 0; i < 400 && !t.GetPieces()[3].pic.lock(); ++i) {
        ResourceLoadThread::GetInstance()->CheckCreate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        t.LoadTerrainPic();
    }
    ASSERT_TRUE(t.GetPieces()[3].pic.lock()) << "pieces did not load";
    // The frame must be cleared again, since drawing to the buffer canvas changes the clear
    // colour.
    NewFrame();
    t.OnDraw(&screen);
    Reread();
    EXPECT_TRUE(Near("piece 1", FrameAt(4, 4, 32), PieceColour(1)));
    EXPECT_TRUE(Near("piece 2", FrameAt(20, 4, 32), PieceColour(2)));
    EXPECT_TRUE(Near("piece 3", FrameAt(4, 20, 32), PieceColour(3)));
    EXPECT_TRUE(Near("piece 4", FrameAt(27, 27, 32), PieceColour(4)));
    // Past the picture's right edge nothing is drawn: no wrap into the next row.
    EXPECT_TRUE(Near("right of the picture, row 0", FrameAt(36, 4, 32), gltest::kBlack));
    EXPECT_TRUE(Near("right of the picture, row 1", FrameAt(52, 20, 32), gltest::kBlack));

    // Draw flag 0x4 leaves the target untouched.
    MapDrawSettings noTerrain;
    noTerrain.drawFlags |= kDrawFlagNoTerrain;
    // Static, so that the lambda can read it without a capture and it is still there whenever the
    // source is called.
    static MapDrawSettings s_settings;
    s_settings = noTerrain;
    SetMapDrawSettingsSource([] { return s_settings; });
    NewFrame();
    t.OnDraw(&screen);
    Reread();
    // The pieces are loaded by now, so black here comes from the flag and not from missing
    // pictures.
    EXPECT_TRUE(Near("flag 0x4", FrameAt(4, 4, 32), gltest::kBlack));
}

TEST_F(TerrainTest, ScrolledViewportShowsTheMatchingPiecesAtTheGridOffset) {
    // 4 x 2 pieces of 16 x 16, loaded synchronously.
    WriteMeta(16, 16, 64, 32);
    WritePieces(8, 16, 16);
    UseFrame(32, 16, 32, 16);
    // Pictures are loaded within the request itself, so no waiting loop is needed before drawing.
    ResourceLoadThread::GetInstance()->SetSyncLoadMode(true);
    ASSERT_TRUE(GetRenderSystem()->CreateTerrainBufferCanvas(32, 16));
    TerrainLayerRenderer t;
    XRect view(0, 0, 32, 16);
    ASSERT_TRUE(t.Create(64, 32, kDir, &view, 0, 0));
    // The limits are 32 across and 16 down, so this scroll is not clamped. It is no multiple of 16
    // either, so pieces are cut at the frame's edges.
    ASSERT_TRUE(t.ScrollViewport(24, 8));  // viewport (24, 8) - (56, 24)
    WCanvas screen;
    t.OnDraw(&screen);
    Reread();
    // Screen (0, 0) is world (24, 8), in piece 2.
    EXPECT_TRUE(Near("piece 2", FrameAt(0, 0, 16), PieceColour(2)));
    // Screen (10, 2) is world (34, 10), column 2 of row 0, hence piece 3. One row down adds 4:
    // screen (12, 12) is world (36, 20), piece 7.
    EXPECT_TRUE(Near("piece 3", FrameAt(10, 2, 16), PieceColour(3)));
    EXPECT_TRUE(Near("piece 6", FrameAt(2, 12, 16), PieceColour(6)));
    EXPECT_TRUE(Near("piece 7", FrameAt(12, 12, 16), PieceColour(7)));
    EXPECT_TRUE(Near("piece 8", FrameAt(28, 12, 16), PieceColour(8)));
}

}  // namespace
