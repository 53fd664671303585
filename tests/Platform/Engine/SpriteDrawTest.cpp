// Pixel tests of sprites drawn into a 64x64 frame (engine coordinates = frame pixels,
// y up). Colours are read at named points, with a small tolerance.
#include <functional>
#include <vector>

#include "Engine/Director.h"
#include "Engine/Primitives.h"
#include "Engine/QuadRenderer.h"
#include "Engine/Sprite.h"
#include "Engine/SpriteFrame.h"
#include "Engine/Texture.h"
#include "Platform/GlTestSupport.h"

using namespace engine;
using namespace gltest;

namespace {

// w x h texture: left half `left`, right half `right`.
Texture* SplitH(int w, int h, Rgba left, Rgba right) {
    std::vector<Rgba> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(x < w / 2 ? left : right);
    return MakeTexture(w, h, px);
}

// w x h texture: top half `top`, bottom half `bottom` (rows are given top first).
Texture* SplitV(int w, int h, Rgba top, Rgba bottom) {
    std::vector<Rgba> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(y < h / 2 ? top : bottom);
    return MakeTexture(w, h, px);
}

class SpriteDrawTest : public GlTest {};

TEST_F(SpriteDrawTest, PositionAndAnchorAreInEngineCoordinatesWithYUp) {
    Sprite* s = Sprite::createWithTexture(SolidTexture(8, 8, kRed));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(10, 20);  // lower-left corner at (10, 20)
    s->visit();
    EXPECT_PIXEL("inside lower-left", 10, 20, kRed);
    EXPECT_PIXEL("inside upper-right", 17, 27, kRed);
    EXPECT_PIXEL("left of it", 9, 22, kBlack);
    EXPECT_PIXEL("above it", 12, 28, kBlack);
    EXPECT_PIXEL("mirror position if y were down", 12, 64 - 22, kBlack);

    // Default anchor is the centre.
    Sprite* c = Sprite::createWithTexture(SolidTexture(8, 8, kGreen));
    c->setPosition(48, 48);
    c->visit();
    Reread();
    EXPECT_PIXEL("centred: lower-left", 44, 44, kGreen);
    EXPECT_PIXEL("centred: upper-right", 51, 51, kGreen);
    EXPECT_PIXEL("centred: outside", 52, 48, kBlack);
}

TEST_F(SpriteDrawTest, ScaleAndRotationActAboutTheAnchor) {
    // 8x4, left red, right blue; scaled 2x to 16x8, then turned 90 degrees clockwise:
    // the left (red) half ends up on top.
    Sprite* s = Sprite::createWithTexture(SplitH(8, 4, kRed, kBlue));
    s->setPosition(32, 32);
    s->setScale(2);
    s->setRotation(90);
    s->visit();
    EXPECT_PIXEL("upper half", 32, 36, kRed);
    EXPECT_PIXEL("lower half", 32, 27, kBlue);
    EXPECT_PIXEL("turned width is 8", 37, 32, kBlack);
    EXPECT_PIXEL("turned height is 16", 32, 39, kRed);
    EXPECT_PIXEL("beyond the height", 32, 41, kBlack);

    Sprite* x = Sprite::createWithTexture(SolidTexture(4, 4, kGreen));
    x->setAnchorPoint(Vec2(0, 0));
    x->setPosition(2, 2);
    x->setScaleX(3);
    x->setScaleY(0.5f);
    x->visit();
    Reread();
    EXPECT_PIXEL("scale x 3", 13, 3, kGreen);
    EXPECT_PIXEL("past scale x", 14, 3, kBlack);
    EXPECT_PIXEL("scale y 0.5", 3, 4, kBlack);
}

TEST_F(SpriteDrawTest, OpacityAndTintMultiplyTheColour) {
    struct Case {
        const char* name;
        Color3B tint;
        uint8_t opacity;
        Rgba want;
    } cases[] = {
        {"opaque white", Color3B(255, 255, 255), 255, {255, 255, 255, 255}},
        {"red tint", Color3B(255, 0, 0), 255, {255, 0, 0, 255}},
        {"half opacity over black", Color3B(255, 255, 255), 128, {128, 128, 128, 255}},
        {"tint and opacity", Color3B(0, 255, 0), 64, {0, 64, 0, 255}},
        {"transparent", Color3B(255, 255, 255), 0, {0, 0, 0, 255}},
    };
    int x = 4;
    for (const Case& c : cases) {
        Sprite* s = Sprite::createWithTexture(SolidTexture(4, 4, kWhite));
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(float(x), 4);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        s->visit();
        Reread();
        EXPECT_PIXEL(c.name, x + 1, 5, c.want);
        x += 8;
    }
}

TEST_F(SpriteDrawTest, PremultipliedBlendingOverWhatIsThere) {
    Sprite* back = Sprite::createWithTexture(SolidTexture(64, 64, kBlue));
    back->setAnchorPoint(Vec2(0, 0));
    back->visit();
    // Premultiplied half-transparent red, and straight half-transparent red from a
    // texture that says its colours are not multiplied.
    Sprite* pre = Sprite::createWithTexture(SolidTexture(8, 8, {128, 0, 0, 128}));
    pre->setPosition(16, 16);
    pre->visit();
    Sprite* straight = Sprite::createWithTexture(MakeTexture(8, 8, std::vector<Rgba>(64, {255, 0, 0, 128}), false));
    straight->setPosition(48, 16);
    straight->visit();
    EXPECT_PIXEL("premultiplied", 16, 16, {128, 0, 127, 255});
    EXPECT_PIXEL("straight", 48, 16, {128, 0, 127, 255});
}

TEST_F(SpriteDrawTest, GrayModeDrawsLuminance) {
    Sprite* s = Sprite::createWithTexture(SolidTexture(8, 8, kRed));
    s->setPosition(16, 16);
    s->setGrayMode(true);
    s->visit();
    Sprite* g = Sprite::createWithTexture(SolidTexture(8, 8, kGreen));
    g->setPosition(48, 16);
    g->setGrayMode(true);
    g->setColor(Color3B(255, 0, 0));  // tint applies after gray
    g->visit();
    EXPECT_PIXEL("gray red", 16, 16, {76, 76, 76, 255});
    EXPECT_PIXEL("gray green tinted red", 48, 16, {150, 0, 0, 255});
}

TEST_F(SpriteDrawTest, AlphaTextureRedChannelIsTheAlpha) {
    // Colour without alpha (as ETC1 gives), alpha from the red channel of the second.
    Texture* colour = SolidTexture(8, 8, kWhite);
    Texture* alpha = SplitH(8, 8, {0, 255, 255, 255}, {255, 0, 0, 0});
    Sprite* s = Sprite::createWithTexture(colour);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(0, 0);
    s->setScale(4);  // 32x32
    s->setAlphaTexture(alpha);
    s->visit();
    EXPECT_PIXEL("alpha red 0", 4, 16, kBlack);
    EXPECT_PIXEL("alpha red 255", 28, 16, kWhite);
}

TEST_F(SpriteDrawTest, ScreenMaskIsSampledAtTheFragmentPosition) {
    // The mask covers the whole 64x64 target: transparent in its left half.
    Texture* mask = SplitH(64, 64, {0, 0, 0, 0}, kWhite);
    // A sprite lying across the middle: its left part is cut by the mask wherever the
    // sprite itself is placed.
    Sprite* s = Sprite::createWithTexture(SolidTexture(16, 16, kGreen));
    s->setPosition(32, 40);
    s->setMaskTexture(mask);
    s->visit();
    EXPECT_PIXEL("left of the screen middle", 28, 40, kBlack);
    EXPECT_PIXEL("right of the screen middle", 36, 40, kGreen);
    Sprite* t = Sprite::createWithTexture(SolidTexture(16, 16, kGreen));
    t->setPosition(12, 12);
    t->setMaskTexture(mask);
    t->visit();
    Reread();
    EXPECT_PIXEL("wholly in the masked half", 12, 12, kBlack);
}

TEST_F(SpriteDrawTest, ClipRectScissorsAndEmptyMeansNone) {
    Sprite* s = Sprite::createWithTexture(SolidTexture(64, 64, kRed));
    s->setAnchorPoint(Vec2(0, 0));
    s->setClipRect(Rect(16, 8, 16, 8));
    s->visit();
    EXPECT_PIXEL("inside clip", 20, 10, kRed);
    EXPECT_PIXEL("clip top edge excluded", 20, 16, kBlack);
    EXPECT_PIXEL("left of clip", 15, 10, kBlack);
    EXPECT_PIXEL("right of clip", 32, 10, kBlack);

    Sprite* all = Sprite::createWithTexture(SolidTexture(64, 64, kBlue));
    all->setAnchorPoint(Vec2(0, 0));
    all->setClipRect(Rect(5, 5, 0, 10));
    all->visit();
    Reread();
    EXPECT_PIXEL("empty clip draws everywhere", 60, 60, kBlue);
}

TEST_F(SpriteDrawTest, RotatedAtlasFrameShowsUpright) {
    // The displayed image is 8 wide, 4 high: left red, right blue. Stored a quarter
    // turn clockwise it occupies 4x8 texels: red on top, blue below. Placed at x 4 of
    // a 12x8 texture whose other texels are white.
    std::vector<Rgba> px;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) px.push_back(x < 4 || x >= 8 ? kWhite : (y < 4 ? kRed : kBlue));
    Texture* atlas = MakeTexture(12, 8, px);
    SpriteFrame* frame = SpriteFrame::create(atlas, Rect(4, 0, 8, 4), true, Vec2(), Size(8, 4));
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(0, 0);
    s->setScale(4);  // 32x16
    s->visit();
    EXPECT_PIXEL("left half", 6, 8, kRed);
    EXPECT_PIXEL("right half", 26, 8, kBlue);
    EXPECT_PIXEL("no white from outside the frame", 2, 2, kRed);
    EXPECT_PIXEL("width is 8 texels", 33, 8, kBlack);
    EXPECT_EQ(s->getContentSize(), Size(8, 4));
}

TEST_F(SpriteDrawTest, FrameOffsetPlacesTheTrimmedImageInItsBox) {
    // A 4x4 trimmed image in a 12x12 box, its centre 2 right and 3 up of the box centre:
    // it covers (6..10, 7..11) of the box.
    SpriteFrame* frame = SpriteFrame::create(SolidTexture(4, 4, kGreen), Rect(0, 0, 4, 4), false, Vec2(2, 3),
                                             Size(12, 12));
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(10, 10);
    s->visit();
    EXPECT_PIXEL("trimmed image", 16, 17, kGreen);
    EXPECT_PIXEL("its top-right", 19, 20, kGreen);
    EXPECT_PIXEL("box left of it", 15, 17, kBlack);
    EXPECT_PIXEL("box above it", 16, 21, kBlack);
    EXPECT_EQ(s->getContentSize(), Size(12, 12));
    EXPECT_TRUE(s->isFrameDisplayed(frame));
}

TEST_F(SpriteDrawTest, FlipsMirrorTheImage) {
    struct Case {
        const char* name;
        bool flipX, flipY;
        Rgba lowerLeft, upperRight;
    } cases[] = {
        {"no flip", false, false, kBlue, kGreen},
        {"flip x", true, false, kWhite, kRed},
        {"flip y", false, true, kRed, kWhite},
        {"flip both", true, true, kGreen, kBlue},
    };
    // Quadrants (top row first): red | green / blue | white.
    std::vector<Rgba> px;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) px.push_back(y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite));
    Texture* quads = MakeTexture(4, 4, px);
    int x = 0;
    for (const Case& c : cases) {
        Sprite* s = Sprite::createWithTexture(quads);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(float(x), 0);
        s->setScale(4);  // 16x16
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        s->visit();
        Reread();
        EXPECT_TRUE(Near(c.name, At(x + 2, 2), c.lowerLeft)) << "lower-left";
        EXPECT_TRUE(Near(c.name, At(x + 13, 13), c.upperRight)) << "upper-right";
        x += 16;
    }
}

TEST_F(SpriteDrawTest, TextureRectShowsPartOfTheTexture) {
    Texture* t = SplitV(8, 8, kRed, kBlue);
    Sprite* s = Sprite::createWithTexture(t, Rect(0, 4, 8, 4));  // the bottom (blue) half
    s->setAnchorPoint(Vec2(0, 0));
    s->setScale(2);
    s->visit();
    EXPECT_PIXEL("bottom half of texture", 4, 6, kBlue);
    EXPECT_PIXEL("only 8 rows", 4, 8, kBlack);
    EXPECT_EQ(s->getContentSize(), Size(8, 4));
}

// The frame's statistics count every draw handed to GL and its vertices: joined quads,
// a change of state, a run longer than one draw holds, shapes, and nothing for what is
// not drawn; they restart with the frame and hold quads once their draw has gone out.
TEST_F(SpriteDrawTest, FrameStatsCountTheDrawsAndVerticesHandedToGl) {
    Texture* red = SolidTexture(8, 8, kRed);
    Texture* green = SolidTexture(8, 8, kGreen);
    auto quads = [](Texture* t, int n) {
        std::vector<Quad> q(static_cast<size_t>(n));
        QuadState s;
        s.texture = t;
        DrawQuads(s, q.data(), n);
    };
    struct Case {
        const char* name;
        std::function<void()> draw;
        DrawCounts want;  // draw calls, vertices, textured vertices
    } cases[] = {
        {"nothing drawn", [&] { Sprite::create()->visit(); }, {0, 0, 0}},
        {"three sprites join one draw",
         [&] {
             for (int i = 0; i < 3; ++i) Sprite::createWithTexture(red)->visit();
         },
         {1, 12, 12}},
        {"a clip between splits the draw",
         [&] {
             Sprite::createWithTexture(red)->visit();
             Sprite* clipped = Sprite::createWithTexture(green);
             clipped->setClipRect(Rect(0, 0, 10, 10));
             clipped->visit();
         },
         {2, 8, 8}},
        {"more quads than one draw holds", [&] { quads(red, 20000); }, {2, 80000, 80000}},
        {"a solid rectangle and a line between quads",
         [&] {
             quads(red, 2);
             DrawSolidRect(Vec2(1, 1), Vec2(5, 5));
             DrawLine(Vec2(1, 1), Vec2(5, 5));
             quads(green, 1);
         },
         {4, 18, 12}},
    };
    Director* d = Director::getInstance();
    for (const Case& c : cases) {
        d->beginFrame();
        EXPECT_EQ(d->getFrameStats(), DrawCounts()) << c.name << ": a frame starts at zero";
        const DrawCounts before = GetDrawCounts();
        c.draw();
        d->endFrame();
        const DrawCounts got = d->getFrameStats();
        EXPECT_TRUE(got == c.want) << c.name << ": got " << got.drawCalls << " draws, " << got.vertices
                                   << " vertices, " << got.texturedVertices << " textured";
        EXPECT_TRUE(GetDrawCounts() - before == got) << c.name;
    }
    // Quads waiting for their draw count once it goes out.
    d->beginFrame();
    Sprite::createWithTexture(red)->visit();
    EXPECT_EQ(d->getFrameStats().vertices, 0u);
    FlushQuads();
    EXPECT_EQ(d->getFrameStats().vertices, 4u);
}

TEST_F(SpriteDrawTest, NothingIsDrawnWithoutTextureOrWhenHidden) {
    Sprite::create()->visit();
    Sprite* hidden = Sprite::createWithTexture(SolidTexture(64, 64, kRed));
    hidden->setAnchorPoint(Vec2(0, 0));
    hidden->setVisible(false);
    hidden->visit();
    EXPECT_PIXEL("untouched", 32, 32, kBlack);
}

}  // namespace

// Sprites that join one draw give the same pixels, in the same order, as each drawn on its
// own: overlapping half-transparent sprites over more textures than one draw samples, with
// changes of clip, gray mode, straight alpha, an alpha texture and a screen mask between.
TEST_F(SpriteDrawTest, JoinedDrawsKeepPixelsAndOrder) {
    std::vector<Texture*> textures;
    for (int t = 0; t < 20; ++t)
        textures.push_back(SplitV(8, 8, {uint8_t(12 * t), 128, uint8_t(255 - 12 * t), 160},
                                  {uint8_t(6 * t), 0, 100, 255}));
    Texture* straight = MakeTexture(8, 8, std::vector<Rgba>(64, {255, 0, 0, 128}), false);
    Texture* mask = SplitH(64, 64, {0, 0, 0, 0}, kWhite);
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 60; ++i) {
        Sprite* s = Sprite::createWithTexture(i % 17 == 5 ? straight : textures[size_t(i % 20)]);
        s->setPosition(float(8 + (i * 7) % 48), float(8 + (i * 11) % 48));
        s->setRotation(float(i * 13));
        s->setScale(1.5f);
        if (i % 9 == 4) s->setClipRect(Rect(10, 10, 40, 30));
        if (i % 13 == 6) s->setGrayMode(true);
        if (i % 19 == 7) s->setAlphaTexture(textures[3]);
        if (i % 23 == 11) s->setMaskTexture(mask);
        sprites.push_back(s);
    }
    GLView* view = Director::getInstance()->getOpenGLView();
    for (Sprite* s : sprites) {
        s->visit();
        FlushQuads();
    }
    const std::vector<uint8_t> alone = view->readFramePixels();
    Director::getInstance()->beginFrame();
    for (Sprite* s : sprites) s->visit();
    const std::vector<uint8_t> joined = view->readFramePixels();
    ASSERT_FALSE(alone.empty());
    EXPECT_TRUE(alone == joined);
    // Read back through the frame's end as well.
    Director::getInstance()->beginFrame();
    for (Sprite* s : sprites) s->visit();
    Director::getInstance()->endFrame();
    EXPECT_TRUE(view->readFramePixels() == alone);
}
