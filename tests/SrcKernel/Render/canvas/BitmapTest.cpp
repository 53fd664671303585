// Bitmaps: sizes and hit tests, sub-bitmaps, scaled, split and saved copies, mask
// references and 9-slice creation.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "Scale9Bitmap.h"
#include "support/RecordingTrace.h"
#include "SrcKernel/Render/canvas/RenderTestSupport.h"

using namespace gltest;
using namespace rendertest;

namespace {

class BitmapTest : public CanvasTest {};

// The content box is half-open: for 64 x 32 the hits run from (0, 0) to (63, 31), and x = 64, y =
// 32 or a negative coordinate already count as transparent.
TEST_F(BitmapTest, SizesAndTransparencyFollowTheContentBox) {
    auto bitmap = BitmapOf(SolidTexture(64, 32, kRed));
    EXPECT_EQ(64, bitmap->GetWidth());
    EXPECT_EQ(32, bitmap->GetHeight());
    EXPECT_EQ(64, bitmap->GetPixelWidth());
    EXPECT_EQ(0, bitmap->GetResourceType());
    struct Case {
        XPoint pt;
        bool transparent;
    };
    for (const Case& c : {Case{{0, 0}, false}, Case{{63, 31}, false}, Case{{64, 0}, true}, Case{{0, 32}, true},
                          Case{{-1, 5}, true}}) {
        EXPECT_EQ(c.transparent, bitmap->IsTransparent(c.pt)) << c.pt.x << "," << c.pt.y;
    }

    // No sprite is set on this bitmap, so its size, format and texture getters must answer zero or
    // null rather than reach through a missing sprite. A scaled copy is refused, yet Open still
    // succeeds and leaves the state at RS_READY.
    SpriteBitmap empty("", "none.png");
    EXPECT_TRUE(empty.IsTransparent(XPoint(0, 0)));
    EXPECT_EQ(0, empty.GetWidth());
    EXPECT_EQ(0, empty.GetPixelHeight());
    EXPECT_EQ(0, empty.GetTextureFormat());
    EXPECT_EQ(0, empty.GetResourceSize());
    EXPECT_FALSE(empty.GetTexture2D());
    EXPECT_FALSE(empty.ScaleToBitmap(2.0f));
    EXPECT_TRUE(empty.Open(false));
    EXPECT_EQ(RS_READY, empty.GetResourceState());
}

TEST_F(BitmapTest, TextureTagsAreReadBack) {
    engine::Texture* texture = SolidTexture(4, 4, kRed);
    // The values are put on the texture, not on the bitmap, so the getters can only answer them by
    // reading through the sprite to its texture.
    texture->setFormatCode(0x8D64);
    texture->setMemorySize(1234);
    auto bitmap = BitmapOf(texture);
    EXPECT_EQ(0x8D64, bitmap->GetTextureFormat());
    EXPECT_EQ(1234, bitmap->GetResourceSize());
    EXPECT_EQ(texture, bitmap->GetTexture2D().Get());
}

TEST_F(BitmapTest, SubBitmapIsCutAtTheEdges) {
    auto bitmap = BitmapOf(SolidTexture(64, 32, kRed));
    // Starting at column 60 of 64 leaves 64 - 60 = 4 columns, so the requested width of 10 becomes
    // 4. The height of 10 fits within the 32 rows and stays.
    auto part = bitmap->SubBitmap(60, 0, 10, 10);
    ASSERT_TRUE(part);
    EXPECT_EQ(4, part->GetWidth());
    EXPECT_EQ(10, part->GetHeight());
    EXPECT_EQ("test.png", part->GetName());
}

TEST_F(BitmapTest, SubBitmapOfACanvasShowsThatPartOfTheCanvas) {
    // A canvas with a green square at (8, 4); its bitmap's part (8, 4, 4, 4) is all green.
    WCanvas canvas;
    ASSERT_TRUE(canvas.Create(32, 16));
    // The blue clear colour makes a misplaced cut visible, because anything but the square itself
    // would then show blue.
    canvas.BeginDraw(WPixel(0, 0, 255));
    auto square = BitmapOf(SolidTexture(4, 4, kGreen));
    canvas.Draw(8, 4, square.get());
    canvas.EndDraw();

    // Canvas rows 4..7 mirrored in a 16-row canvas are rows 8..11, which are blue. A part taken
    // from the wrong end would therefore fail both green checks.
    auto part = canvas.GetBitmap()->SubBitmap(8, 4, 4, 4);
    ASSERT_TRUE(part);
    ASSERT_TRUE(m_screen.Draw(0, 0, part.get()));
    EXPECT_CANVAS("top-left", 0, 0, kGreen);
    EXPECT_CANVAS("bottom-right", 3, 3, kGreen);
    EXPECT_CANVAS("beyond", 4, 0, kBlack);

    // A plain picture's part counts rows from its top.
    auto picture = BitmapOf(PaintedTexture(4, 4, [](int, int y) { return y < 2 ? kRed : kBlue; }));
    // Rows 2..3 from the top are blue. Counted from the bottom, the same numbers would pick the
    // red half.
    auto lower = picture->SubBitmap(0, 2, 4, 2);
    ASSERT_TRUE(m_screen.Draw(20, 20, lower.get()));
    // Pixels of this frame were already checked above, so it is reread before the checks of the
    // second draw.
    Reread();
    EXPECT_CANVAS("lower half of the picture", 20, 20, kBlue);
}

TEST_F(BitmapTest, ScaledCopyShowsTheWholeImage) {
    auto bitmap = BitmapOf(PaintedTexture(30, 20, [](int x, int) { return x < 15 ? kRed : kBlue; }));
    auto scaled = bitmap->ScaleToBitmap(2.0f);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(60, scaled->GetWidth());
    EXPECT_EQ(40, scaled->GetHeight());
    // Making the copy must leave the source's own sprite at scale 1, or later draws of the
    // original would come out enlarged.
    EXPECT_FLOAT_EQ(1.0f, bitmap->GetSprite()->getScaleX());
    ASSERT_TRUE(m_screen.Draw(0, 0, scaled.get()));
    EXPECT_CANVAS("left edge", 0, 0, kRed);
    // Filtered at the colour edge: look two pixels away from it.
    EXPECT_CANVAS("red up to column 30", 27, 39, kRed);
    EXPECT_CANVAS("blue from column 30", 32, 0, kBlue);
    EXPECT_CANVAS("bottom-right", 59, 39, kBlue);

    // Width and height are set independently here: 30 x 20 to 45 x 10 is a factor of 1.5 across
    // and 0.5 down, so the proportions need not be kept.
    auto sized = bitmap->ScaleToBitmap2(45, 10);
    ASSERT_TRUE(sized);
    EXPECT_EQ(45, sized->GetWidth());
    EXPECT_EQ(10, sized->GetHeight());
}

TEST_F(BitmapTest, SaveToFileWritesTheImage) {
    // The halves differ in colour so that a file written upside down fails: rows 0..1 must be red
    // and rows 2..3 green.
    auto bitmap = BitmapOf(PaintedTexture(6, 4, [](int, int y) { return y < 2 ? kRed : kGreen; }));
    const std::string path = TempPath("bitmap_save.png");
    ASSERT_TRUE(bitmap->SaveToFile(path));
    const PngPixels png = ReadPng(path);
    ASSERT_EQ(6, png.width);
    ASSERT_EQ(4, png.height);
    EXPECT_TRUE(Near("top row", png.At(0, 0), kRed));
    EXPECT_TRUE(Near("bottom row", png.At(5, 3), kGreen));
}

TEST_F(BitmapTest, SplitIntoFilesWritesNumberedTiles) {
    // 100 x 120 with its top 20 rows red, the rest blue.
    auto bitmap = BitmapOf(PaintedTexture(100, 120, [](int, int y) { return y < 20 ? kRed : kBlue; }));
    const std::string dir = TempPath("split_tiles");
    // The directory has to exist before Split is called; the last check of this test shows that
    // Split fails when it is missing.
    ASSERT_EQ(0, std::system(("mkdir -p '" + dir + "'").c_str()));
    ASSERT_TRUE(bitmap->Split(50, 50, dir));
    // 100 / 50 gives 2 columns and 120 / 50 rounds up to 3 rows, hence tiles 0000 to 0005. Files
    // are numbered from the image's bottom row of tiles upwards: tiles 0..3 cover image rows
    // 20..119, all blue, and tiles 4..5 get the 20 rows left over at the top. Each tile keeps the
    // full 50-pixel width.
    for (int i = 0; i < 6; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/%04d.png", i);
        const PngPixels tile = ReadPng(dir + name);
        ASSERT_EQ(50, tile.width) << name;
        if (i < 4) {
            EXPECT_TRUE(Near(name, tile.At(25, 25), kBlue));
        } else {
            // The third row of tiles holds the image's top 20 rows, black below.
            EXPECT_TRUE(Near(name, tile.At(10, 0), kRed));
            EXPECT_TRUE(Near(name, tile.At(10, 19), kRed));
            EXPECT_TRUE(Near(name, tile.At(10, 20), kBlack));
        }
    }
    // A tile width of zero is refused, as is a directory that does not exist.
    EXPECT_FALSE(bitmap->Split(0, 50, dir));
    EXPECT_FALSE(bitmap->Split(50, 50, TempPath("missing_dir/none")));
}

TEST_F(BitmapTest, SplitIntoBitmapsMakesOneBitmapPerTile) {
    auto bitmap = BitmapOf(PaintedTexture(100, 120, [](int, int y) { return y < 20 ? kRed : kBlue; }));
    std::vector<IBitmapPtr> tiles;
    // Unlike the overload that writes files, this one starts at the top of the image, so the
    // incomplete row of tiles is the last one and tile 0 holds rows 0..49.
    ASSERT_TRUE(bitmap->Split(50, 50, tiles));
    ASSERT_EQ(6u, tiles.size());
    // Collecting the raw pointers in a set exposes one bitmap being pushed several times, which
    // the vector's size alone would not show.
    std::set<IBitmap*> distinct;
    for (auto& t : tiles) distinct.insert(t.get());
    EXPECT_EQ(6u, distinct.size());
    // Rows counted from the top: the first tile begins with the red rows.
    ASSERT_TRUE(m_screen.Draw(0, 0, tiles[0].get()));
    EXPECT_CANVAS("first tile, top", 0, 0, kRed);
    EXPECT_CANVAS("first tile, row 20", 0, 20, kBlue);
}

TEST_F(BitmapTest, MaskBitmapBindsItsReferenceTexture) {
    RecordingTrace trace;
    // The path is the same as that of the mask below, so the different answers of IsMaskPic come
    // from the missing sprite and not from the name.
    MaskBitmap noTexture("", "Data/Terrain/mask/a.png");
    EXPECT_FALSE(noTexture.IsMaskPic());

    MaskBitmap mask("", "Data/Terrain/mask/a.png");
    mask.SetSprite(EngineObjectPtr<EngineSprite>(EngineSprite::createWithTexture(SolidTexture(4, 4, kRed))));
    EXPECT_TRUE(mask.IsMaskPic());

    WCanvas terrain;
    ASSERT_TRUE(terrain.Create(16, 16));
    IBitmapPtr ref = terrain.GetBitmap();
    mask.SetRefBitmap(ref);
    // Setting the reference binds the canvas's render texture itself as the mask texture on the
    // sprite, so pointer equality is expected.
    EXPECT_EQ(terrain.GetRenderTexture()->getTexture(), mask.GetSprite()->getMaskTexture());

    // A null reference is ignored and does not clear anything: the earlier one stays in place.
    mask.SetRefBitmap(IBitmapPtr());
    EXPECT_EQ(ref, mask.GetRefBitmap());

    // A reference without a sprite is kept, traced, and binds nothing new.
    IBitmapPtr bare(new SpriteBitmap("", ""));
    mask.SetRefBitmap(bare);
    EXPECT_EQ(bare, mask.GetRefBitmap());
    EXPECT_EQ(terrain.GetRenderTexture()->getTexture(), mask.GetSprite()->getMaskTexture());
    ASSERT_FALSE(trace.Lines().empty());
    EXPECT_EQ(TL_DEBUG, trace.Lines().back().first);
    EXPECT_EQ("!pSprite || !pSprite->getTexture()", trace.Lines().back().second);

    SpriteBitmap plain("", "a.png");
    EXPECT_FALSE(plain.IsMaskPic());
}

TEST_F(BitmapTest, NineSliceNeedsASpriteBitmap) {
    XScale9Bitmap box;
    EXPECT_FALSE(box.Create(IBitmapPtr(), XRect(1, 1, 2, 2)));
    // A non-null bitmap is not enough. Without a sprite there is nothing to slice, and the failed
    // Create leaves the box at size 0.
    EXPECT_FALSE(box.Create(IBitmapPtr(new SpriteBitmap("", "")), XRect(1, 1, 2, 2)));
    EXPECT_EQ(0, box.GetSize().width);

    engine::Texture* alpha = SolidTexture(12, 12, kWhite);
    auto source = BitmapOf(SolidTexture(12, 12, kRed));
    // The alpha texture is set on the source before Create, which has to carry it over to the
    // batch of the new sprite. Otherwise the box would lose the separate alpha of its source.
    source->GetSprite()->setAlphaTexture(alpha);
    ASSERT_TRUE(box.Create(source, XRect(4, 4, 8, 8)));
    EXPECT_EQ(alpha, box.GetSprite()->getBatch()->getAlphaTexture());
    EXPECT_EQ(0.5f, box.GetSprite()->getAnchorPoint().x);
}

// A form file gives the centre: any four numbers, whose differences need not fit an int.
TEST_F(BitmapTest, NineSliceTakesAnyCentreAFormGives) {
    auto source = BitmapOf(SolidTexture(12, 12, kRed));
    // The first centre is 12 - (INT32_MIN + 4) = 2147483656 wide, just past INT32_MAX, and the
    // second is 4294967295 high. The third has right and bottom far below left and top. The last
    // is wider than the 12-pixel image and has its bottom above its top.
    const XRect centres[] = {XRect(INT32_MIN + 4, 0, 12, 12), XRect(0, INT32_MIN, 6, INT32_MAX),
                             XRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN), XRect(-5, 2, 40, 1)};
    for (const XRect& c : centres) {
        XScale9Bitmap box;
        // The result of Create is not looked at, and Draw follows whatever it was. The loop only
        // has to get through all three calls for each centre.
        box.Create(source, c);
        box.SetSize(30, 20);
        box.Draw(&m_screen, 10, 10, XRect(0, 0, 64, 64), nullptr);
    }
}

}  // namespace
