// Render textures (nesting, clearing, saving, the content as a texture), the 9-slice
// sprite with its scissor, primitives, and the director's frame mapping.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "Engine/Image.h"
#include "Engine/Primitives.h"
#include "Engine/RenderTexture.h"
#include "Engine/Scale9Sprite.h"
#include "Engine/Sprite.h"
#include "Engine/SpriteBatch.h"
#include "Engine/TestPicture.h"
#include "Gl/EngineLog.h"
#include "Platform/GlTestSupport.h"

using namespace engine;
using namespace gltest;

namespace {

// A file that can't be opened gives an empty vector rather than an error, so a failed read shows
// up later, when the bytes are decoded.
std::vector<char> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Pixel of a decoded image at (x, y) from its top-left.
Rgba ImageAt(const Image& img, int x, int y) {
    // Assumes four bytes per pixel and rows without padding: (14, 6) in a 16-wide image starts at
    // byte (6 * 16 + 14) * 4 = 440.
    const uint8_t* p = img.data() + (size_t(y) * size_t(img.width()) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Places the lower-left corner at (x, y). The scale comes from the texture's width alone, so the
// texture must be square for the result to be: a 2x2 texture with size 8 is scaled by 4.
Sprite* Square(Texture* t, float x, float y, float size) {
    Sprite* s = Sprite::createWithTexture(t);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(x, y);
    s->setScale(size / t->contentSize().width);
    return s;
}

class RenderTextureTest : public GlTest {};

TEST_F(RenderTextureTest, TargetsNestAndEndRestoresThePreviousOne) {
    RenderTexture* outer = RenderTexture::create(32, 32);
    RenderTexture* inner = RenderTexture::create(8, 8);
    ASSERT_TRUE(outer && inner);
    outer->beginWithClear(0, 0, 1, 1);
    // Begun while outer is still open, so the matching end has to return to outer and not to the
    // frame.
    inner->beginWithClear(1, 0, 0, 1);
    inner->end();
    // Back in the outer target: its size (32x32) maps the coordinates again.
    Sprite* shown = inner->getSprite();
    shown->setAnchorPoint(Vec2(0, 0));
    shown->setPosition(24, 24);  // upper-right corner of the outer texture
    shown->visit();
    outer->end();
    // Back in the frame.
    Sprite* o = outer->getSprite();
    o->setAnchorPoint(Vec2(0, 0));
    o->setPosition(0, 0);
    o->visit();
    EXPECT_PIXEL("outer content", 4, 4, kBlue);
    EXPECT_PIXEL("inner at outer's upper right, upright", 28, 28, kRed);
    EXPECT_PIXEL("outer's upper left", 4, 28, kBlue);
    EXPECT_PIXEL("frame beyond outer", 40, 40, kBlack);
}

// clear works here without a begin/end pair around it, while begin alone leaves the pixels as they
// were. The 8x8 red square doesn't reach (12, 12), so green there proves the content survived.
TEST_F(RenderTextureTest, BeginKeepsContentAndClearReplacesIt) {
    RenderTexture* rt = RenderTexture::create(16, 16);
    ASSERT_TRUE(rt);
    rt->clear(0, 1, 0, 1);
    rt->begin();
    Square(SolidTexture(2, 2, kRed), 0, 0, 8)->visit();
    rt->end();
    Sprite* s = rt->getSprite();
    s->setAnchorPoint(Vec2(0, 0));
    s->visit();
    EXPECT_PIXEL("kept content", 12, 12, kGreen);
    EXPECT_PIXEL("added content", 2, 2, kRed);

    rt->clear(1, 1, 1, 1);
    s->setPosition(32, 0);
    s->visit();
    // The frame has changed since the checks above, so its pixels are read again.
    Reread();
    EXPECT_PIXEL("cleared", 34, 2, kWhite);
}

// Engine y runs up and file rows run down, so saving has to flip the rows. In this 8-high texture,
// file row 1 is engine row 6, inside the red square, and file row 6 is engine row 1, below it.
TEST_F(RenderTextureTest, SaveWritesTheContentTopRowFirst) {
    RenderTexture* rt = RenderTexture::create(16, 8);
    ASSERT_TRUE(rt);
    rt->beginWithClear(0, 0, 1, 1);
    Square(SolidTexture(2, 2, kRed), 0, 4, 4)->visit();  // top-left 4x4 in engine terms
    // Premultiplied half red over opaque blue leaves 255 * (1 - 128/255) = 127 of the blue and
    // adds 128 red; alpha adds up to 255 again.
    Square(SolidTexture(2, 2, {128, 0, 0, 128}), 12, 0, 4)->visit();
    rt->end();
    const std::string path = TempPath("rt_save.png");
    // Removes a file left by an earlier run, so the bytes read below can only come from this save.
    std::remove(path.c_str());
    ASSERT_TRUE(rt->saveToFile(path));
    std::vector<char> bytes = ReadFile(path);
    Image* img = Image::create();
    ASSERT_TRUE(img->initWithData(bytes.data(), bytes.size(), Image::PNG, 0, 0, 8, false));
    ASSERT_EQ(img->width(), 16);
    ASSERT_EQ(img->height(), 8);
    EXPECT_TRUE(Near("file top-left", ImageAt(*img, 1, 1), kRed));
    EXPECT_TRUE(Near("file bottom-left", ImageAt(*img, 1, 6), kBlue));
    EXPECT_TRUE(Near("file bottom-right: half red over blue", ImageAt(*img, 14, 6), {128, 0, 127, 255}));

    // The directory doesn't exist, and the failed write must be reported through the return value.
    EXPECT_FALSE(rt->saveToFile(TempPath("no-such-dir/x.png")));
}

TEST_F(RenderTextureTest, TransparentContentIsSavedWithStraightAlpha) {
    RenderTexture* rt = RenderTexture::create(4, 4);
    ASSERT_TRUE(rt);
    rt->beginWithClear(0, 0, 0, 0);
    Square(SolidTexture(2, 2, {100, 0, 0, 100}), 0, 0, 4)->visit();  // premultiplied (255, 0, 0) at 100
    rt->end();
    const std::string path = TempPath("rt_alpha.png");
    ASSERT_TRUE(rt->saveToFile(path));
    std::vector<char> bytes = ReadFile(path);
    Image* img = Image::create();
    ASSERT_TRUE(img->initWithData(bytes.data(), bytes.size(), Image::PNG, 0, 0, 8, false));
    // Saving divides the colour by alpha: red 100 at alpha 100 becomes 100 * 255 / 100 = 255,
    // while alpha stays 100.
    EXPECT_TRUE(Near("straight colour", ImageAt(*img, 1, 1), {255, 0, 0, 100}));
}

TEST_F(RenderTextureTest, BoundMaskCutsTheContentSprite) {
    RenderTexture* rt = RenderTexture::create(64, 64);
    ASSERT_TRUE(rt);
    rt->clear(1, 1, 1, 1);
    RenderTexture* maskRt = RenderTexture::create(64, 64);
    ASSERT_TRUE(maskRt);
    maskRt->clear(0, 0, 0, 0);
    maskRt->begin();
    Square(SolidTexture(2, 2, kWhite), 0, 0, 32)->visit();  // opaque lower-left quarter
    maskRt->end();
    // The mask is as large as the content and the sprite is drawn at the origin, so mask and
    // content line up: (8, 8) falls in the opaque 32x32 square, and (48, 48) falls where the mask
    // is transparent.
    EXPECT_TRUE(rt->bindMaskTexture(maskRt->getTexture()));
    Sprite* s = rt->getSprite();
    s->setAnchorPoint(Vec2(0, 0));
    s->visit();
    EXPECT_PIXEL("under the mask", 8, 8, kWhite);
    EXPECT_PIXEL("outside the mask", 48, 48, kBlack);
    // Null unbinds the mask. The sprite fetched earlier must show the change, without another
    // getSprite call.
    EXPECT_TRUE(rt->bindMaskTexture(nullptr));
    EXPECT_EQ(s->getMaskTexture(), nullptr);
}

TEST_F(RenderTextureTest, UnbalancedEndIsRefused) {
    RenderTexture* rt = RenderTexture::create(8, 8);
    ASSERT_TRUE(rt);
    // Nothing has been begun, so this must log an error and leave the current target alone; the
    // square drawn next would otherwise miss the frame.
    rt->end();
    EXPECT_NE(LastError().find("end without begin"), std::string::npos);
    // The frame is still the target.
    Square(SolidTexture(2, 2, kRed), 0, 0, 4)->visit();
    EXPECT_PIXEL("drawn into the frame", 1, 1, kRed);
}

// Creation reports failure by returning null, so callers have to check. A zero side and the A8
// format are refused, while RGB565 is accepted as a target.
TEST_F(RenderTextureTest, BadSizeOrFormatGivesNull) {
    EXPECT_EQ(RenderTexture::create(0, 8), nullptr);
    EXPECT_EQ(RenderTexture::create(8, 8, PF_A8), nullptr);
    RenderTexture* rgb = RenderTexture::create(8, 8, PF_RGB565);
    ASSERT_NE(rgb, nullptr);
}

// 6x6 source: 2x2 corners red (top-left), green (top-right), blue (bottom-left),
// white (bottom-right); edges and centre gray. The centre (2, 2, 2, 2) stretches.
Texture* NineSliceSource() {
    std::vector<Rgba> px;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // Gray is the default and the corner tests overwrite it. They can't overlap, because
            // each one takes a different pair of the outer two rows and columns.
            Rgba c{128, 128, 128, 255};
            if (y < 2 && x < 2) c = kRed;
            if (y < 2 && x >= 4) c = kGreen;
            if (y >= 4 && x < 2) c = kBlue;
            if (y >= 4 && x >= 4) c = kWhite;
            px.push_back(c);
        }
    return MakeTexture(6, 6, px);
}

// Builds the sprite over the whole 6x6 source. Insets are the stretching centre as x, y, width and
// height, so (2, 2, 2, 2) leaves caps of 2 pixels on every side. EXPECT is used because gtest's
// ASSERT macros need a function returning void.
Scale9Sprite* NineSlice(const Rect& insets) {
    Texture* t = NineSliceSource();
    Scale9Sprite* s = Scale9Sprite::create();
    EXPECT_TRUE(s->initWithBatch(SpriteBatch::create(t, 9), Rect(0, 0, 6, 6), false, insets));
    return s;
}

using Scale9Test = RenderTextureTest;

TEST_F(Scale9Test, CornersKeepTheirSizeAndTheCentreStretches) {
    Scale9Sprite* s = NineSlice(Rect(2, 2, 2, 2));
    s->setContentSize(Size(40, 20));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(Vec2(10, 30));
    // The box covers x 10 to 50 and y 30 to 50. With 2-pixel caps the top-left corner fills
    // columns 10 and 11 and rows 48 and 49, so the corner checks read the innermost pixel of each
    // corner.
    s->visit();
    EXPECT_PIXEL("top-left corner", 11, 48, kRed);
    EXPECT_PIXEL("top-right corner", 48, 48, kGreen);
    EXPECT_PIXEL("bottom-left corner", 11, 31, kBlue);
    EXPECT_PIXEL("bottom-right corner", 48, 31, kWhite);
    EXPECT_PIXEL("top edge right of the 2-pixel corner", 25, 48, {128, 128, 128, 255});
    EXPECT_PIXEL("centre", 30, 40, {128, 128, 128, 255});
    EXPECT_PIXEL("outside", 51, 40, kBlack);
}

TEST_F(Scale9Test, ScissorRectCutsTheBoxAndOpacityApplies) {
    Scale9Sprite* s = NineSlice(Rect(2, 2, 2, 2));
    s->setContentSize(Size(40, 40));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(Vec2(0, 0));
    // The rect is wider than the box, so only its height cuts: row 19 is the last one drawn and
    // row 20 the first one left black.
    s->setScissorRect(Rect(0, 0, 64, 20));  // lower half only
    // Over black, opacity 128 takes blue from 255 to 128 and gray from 128 to about 64.
    s->setOpacity(128);
    s->visit();
    EXPECT_PIXEL("bottom-left corner inside", 1, 1, {0, 0, 128, 255});
    EXPECT_PIXEL("centre inside", 20, 19, {64, 64, 64, 255});
    EXPECT_PIXEL("centre above scissor", 20, 20, kBlack);
    EXPECT_PIXEL("top-left corner cut", 1, 38, kBlack);
    // The scissor belongs to this draw only.
    Square(SolidTexture(2, 2, kGreen), 50, 50, 4)->visit();
    Reread();
    EXPECT_PIXEL("later draw unclipped", 51, 51, kGreen);
}

TEST_F(Scale9Test, SmallBoxShrinksCapsAndRefusesBadInput) {
    Scale9Sprite* s = NineSlice(Rect(2, 2, 2, 2));
    // The two 2-pixel caps shrink to 1 pixel each, leaving no centre. The box covers pixels 20 and
    // 21 both ways, so each corner colour gets exactly one pixel.
    s->setContentSize(Size(2, 2));  // caps 4 wide in total: halved
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(Vec2(20, 20));
    s->visit();
    EXPECT_PIXEL("top-left", 20, 21, kRed);
    EXPECT_PIXEL("bottom-right", 21, 20, kWhite);

    // A null batch and a zero-width rect are both refused by returning false, and the sprite must
    // still accept a visit afterwards.
    Scale9Sprite* bad = Scale9Sprite::create();
    EXPECT_FALSE(bad->initWithBatch(nullptr, Rect(0, 0, 6, 6), false, Rect()));
    EXPECT_FALSE(bad->initWithBatch(SpriteBatch::create(NineSliceSource(), 9), Rect(0, 0, 0, 6), false, Rect()));
    bad->visit();  // nothing to draw, no crash
}

using PrimitivesTest = RenderTextureTest;

TEST_F(PrimitivesTest, SolidRectAndLineInTheDrawColour) {
    // The draw colour is shared state that applies to the shapes drawn after it, so it is set
    // again before the line. Half-alpha red over black gives 128.
    SetDrawColor(Color4F(1, 0, 0, 0.5f));
    DrawSolidRect(Vec2(10, 10), Vec2(20, 30));
    SetDrawColor(Color4F(0, 1, 0, 1));
    SetLineWidth(1);
    DrawLine(Vec2(0, 40.5f), Vec2(64, 40.5f));
    EXPECT_PIXEL("half-alpha rect", 15, 20, {128, 0, 0, 255});
    EXPECT_PIXEL("rect is between its corners", 15, 31, kBlack);
    EXPECT_PIXEL("line", 32, 40, kGreen);
    EXPECT_PIXEL("beside the line", 32, 42, kBlack);
}

using DirectorFrameTest = RenderTextureTest;

TEST_F(DirectorFrameTest, NoBorderScalesTheDesignAndCutsTheOverflow) {
    // Design 64x64 on a 128x64 frame: scale 2, the design's middle half shows.
    UseFrame(128, 64, 64, 64);
    Director* d = Director::getInstance();
    // The scale is the larger of 128/64 and 64/64, so the frame is filled. Its 64 pixels of height
    // then show 64 / 2 = 32 design units, and the 32 hidden ones split evenly, which puts the
    // visible origin at y 16.
    EXPECT_EQ(d->getWinSize(), Size(64, 64));
    EXPECT_EQ(d->getVisibleSize(), Size(64, 32));
    EXPECT_EQ(d->getVisibleOrigin(), Vec2(0, 16));
    // Design y 16 is pixel row 0, and 8 units become 16 pixels, so (15, 15) is the square's last
    // pixel and (16, 16) is just past it.
    Sprite* s = Square(SolidTexture(2, 2, kRed), 0, 16, 8);  // lower-left of the visible part
    s->visit();
    Square(SolidTexture(2, 2, kGreen), 0, 8, 8)->visit();  // below the visible part
    Sprite* c = Sprite::createWithTexture(SolidTexture(2, 2, kBlue), Rect(0, 0, 2, 2));
    c->setPosition(32, 32);
    c->setClipRect(Rect(32, 32, 4, 4));  // clip in design units: 8x8 pixels
    // Scaled to 16 units about (32, 32), the sprite would cover pixels 48 to 80 across and 16 to
    // 48 up. The clip starts at pixel (64, (32 - 16) * 2 = 32) and ends 8 pixels later, so black
    // at x 63 and 72 is due to the clip alone.
    c->setScale(8);
    c->visit();
    EXPECT_PIXEL("visible lower-left", 2, 2, kRed);
    EXPECT_PIXEL("scaled by 2", 15, 15, kRed);
    EXPECT_PIXEL("scaled by 2: edge", 16, 16, kBlack);
    EXPECT_PIXEL("clip in design units", 64 + 4, 32 + 4, kBlue);
    EXPECT_PIXEL("clip ends after 8 pixels", 64 + 8, 32 + 4, kBlack);
    EXPECT_PIXEL("left of the clip", 63, 36, kBlack);
}

TEST_F(DirectorFrameTest, FrameSavesAsPngAndTheTestPictureDraws) {
    Square(SolidTexture(2, 2, kRed), 0, 32, 32)->visit();  // top-left quarter
    GLView* view = Director::getInstance()->getOpenGLView();
    const std::string path = TempPath("frame.png");
    ASSERT_TRUE(view->saveFrameToPng(path));
    std::vector<char> bytes = ReadFile(path);
    Image* img = Image::create();
    // No format is named here, so it has to be recognised from the bytes; the other loads pass
    // PNG.
    ASSERT_TRUE(img->initWithData(bytes.data(), bytes.size(), Image::UNKNOWN));
    EXPECT_TRUE(Near("file top-left", ImageAt(*img, 4, 4), kRed));
    EXPECT_TRUE(Near("file bottom-left", ImageAt(*img, 4, 60), kBlack));

    Director::getInstance()->purge();
    const std::string picture = TempPath("test_picture.png");
    ASSERT_TRUE(DrawTestPicture(picture));
    bytes = ReadFile(picture);
    // Loads into the Image that already holds the saved frame, so the size checks also show that
    // the new picture replaces the old one.
    ASSERT_TRUE(img->initWithData(bytes.data(), bytes.size(), Image::PNG));
    EXPECT_EQ(img->width(), 320);
    EXPECT_EQ(img->height(), 240);
    EXPECT_TRUE(Near("yellow rectangle", ImageAt(*img, 40, 200), {255, 204, 0, 255}));
}

}  // namespace
