// Canvas draws read back from the frame: the y flip, draw contexts and their restore,
// sub-rectangles, clips, 9-slice boxes, full-screen draws, boxes and lines, text placement,
// masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Engine/Primitives.h"
#include "ITTFont.h"
#include "Scale9Bitmap.h"
#include "support/RecordingTrace.h"
#include "SrcKernel/Render/WritableHub.h"
#include "SrcKernel/Render/canvas/RenderTestSupport.h"

using namespace gltest;
using namespace rendertest;

namespace {

// 8 x 4: the top two rows red, the bottom two blue.
boost::shared_ptr<SpriteBitmap> RedOverBlue() {
    return BitmapOf(PaintedTexture(8, 4, [](int, int y) { return y < 2 ? kRed : kBlue; }));
}

// 8 x 2: columns 0-3 red, 4-7 green.
boost::shared_ptr<SpriteBitmap> RedThenGreen() {
    return BitmapOf(PaintedTexture(8, 2, [](int x, int) { return x < 4 ? kRed : kGreen; }));
}

class CanvasDrawTest : public CanvasTest {};

TEST_F(CanvasDrawTest, BitmapLandsWithItsTopLeftAtTheCanvasPoint) {
    auto bitmap = RedOverBlue();
    // An 8 x 4 bitmap at (10, 5) fills columns 10..17 and rows 5..8. The checks take its corners
    // and one pixel beyond each side, so a shift by one or a vertical flip is noticed.
    ASSERT_TRUE(m_screen.Draw(10, 5, bitmap.get()));
    EXPECT_CANVAS("top-left pixel", 10, 5, kRed);
    EXPECT_CANVAS("second row", 17, 6, kRed);
    EXPECT_CANVAS("third row is the bitmap's lower half", 10, 7, kBlue);
    EXPECT_CANVAS("bottom-right pixel", 17, 8, kBlue);
    EXPECT_CANVAS("above", 10, 4, kBlack);
    EXPECT_CANVAS("below", 10, 9, kBlack);
    EXPECT_CANVAS("left", 9, 5, kBlack);
    EXPECT_CANVAS("right", 18, 5, kBlack);
}

TEST_F(CanvasDrawTest, RenderTextureCanvasShowsWhatWasDrawnTheRightWayUp) {
    WCanvas canvas;
    ASSERT_TRUE(canvas.Create(32, 16));
    EXPECT_EQ(32, canvas.GetWidth());
    EXPECT_EQ(16, canvas.GetHeight());
    canvas.BeginDraw(WPixel(0, 255, 0));
    auto bitmap = RedOverBlue();
    // The bitmap fills canvas columns 2..9 and rows 3..6, red in rows 3..4 and blue in rows 5..6.
    // It sits off centre so that a flipped canvas would put it elsewhere.
    canvas.Draw(2, 3, bitmap.get());
    canvas.EndDraw();

    auto content = canvas.GetBitmap();
    ASSERT_TRUE(content);
    // Repeated calls must give the same object. The test relies on this further down, where the
    // bitmap fetched here shows draws and clears made on the canvas afterwards.
    EXPECT_EQ(content.get(), canvas.GetBitmap().get());
    EXPECT_EQ(32, content->GetWidth());
    ASSERT_TRUE(m_screen.Draw(0, 0, content.get()));
    EXPECT_CANVAS("cleared colour", 0, 0, kGreen);
    EXPECT_CANVAS("bitmap top", 2, 3, kRed);
    EXPECT_CANVAS("bitmap bottom", 9, 6, kBlue);
    EXPECT_CANVAS("below the bitmap", 2, 7, kGreen);
    EXPECT_CANVAS("canvas bottom row", 31, 15, kGreen);
    EXPECT_CANVAS("outside the canvas", 32, 0, kBlack);

    // Drawing on without a clear keeps the content; Clear makes it opaque whatever the
    // colour's alpha.
    canvas.BeginDrawNoClear();
    canvas.Draw(20, 3, bitmap.get());
    canvas.EndDraw();
    ASSERT_TRUE(m_screen.Draw(0, 0, content.get()));
    Reread();
    EXPECT_CANVAS("earlier draw kept", 2, 3, kRed);
    EXPECT_CANVAS("new draw", 20, 3, kRed);
    ASSERT_TRUE(canvas.Clear(WPixel(0, 0, 255, 0)));
    // The new frame starts black, so a clear that kept the colour's alpha of 0 would leave (2, 3)
    // black instead of blue.
    UseFrame(kW, kH, kW, kH);
    ASSERT_TRUE(m_screen.Draw(0, 0, content.get()));
    EXPECT_CANVAS("cleared opaque", 2, 3, kBlue);

    // A canvas on which Create was never called has no bitmap of its own, and there is nothing to
    // save.
    WCanvas screen;
    EXPECT_FALSE(screen.GetBitmap());
    EXPECT_FALSE(screen.SaveToFile(TempPath("never.png")));
}

TEST_F(CanvasDrawTest, ContextIsAppliedForOneDrawAndTheSpriteRestored) {
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*set)(XDrawCxt&);
        Rgba expected;  // at the bitmap's top-left pixel, drawn red over black
    };
    const Case cases[] = {
        {"default context", [](XDrawCxt&) {}, kRed},
        {"alpha uses its low byte (300 -> 44)", [](XDrawCxt& c) { c.alpha = 300; }, Rgba{44, 0, 0, 255}},
        {"tint multiplies", [](XDrawCxt& c) { c.color = WPixel(128, 255, 255); }, Rgba{128, 0, 0, 255}},
        {"colour differing only in alpha changes nothing", [](XDrawCxt& c) { c.color = WPixel(255, 255, 255, 7); },
         kRed},
        {"gray", [](XDrawCxt& c) { c.grayMode = true; }, Rgba{76, 76, 76, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh black frame and a new bitmap, so neither pixels nor sprite state
        // can leak from one case into the next.
        UseFrame(kW, kH, kW, kH);
        auto bitmap = BitmapOf(SolidTexture(8, 8, kRed));
        EngineSprite* sprite = bitmap->GetSprite().Get();
        XDrawCxt cxt;
        c.set(cxt);
        ASSERT_TRUE(m_screen.Draw(bitmap.get(), 4, 4, &cxt));
        // Red at alpha 44 over black gives 255 * 44 / 255 = 44, while the frame's own alpha stays
        // 255. The last argument allows for rounding in the blend.
        EXPECT_TRUE(Near("drawn", CanvasAt(4, 4), c.expected, 4));
        // The context's values may only last for one draw. Both the sprite and the bitmap wrapping
        // it are checked, since a leftover opacity, tint or gray mode in either would colour the
        // next draw.
        EXPECT_EQ(255, sprite->getOpacity());
        EXPECT_EQ(engine::Color3B(255, 255, 255), sprite->getColor());
        EXPECT_FALSE(sprite->isGrayMode());
        EXPECT_FALSE(bitmap->IsGrayMode());
        EXPECT_EQ(uint32_t(WPixel(255, 255, 255, 255)), uint32_t(bitmap->GetColor()));
    }
}

TEST_F(CanvasDrawTest, ScaleActsAboutTheAnchorAndIsRestored) {
    auto bitmap = BitmapOf(SolidTexture(4, 4, kRed));
    XDrawCxt cxt;
    // Doubling the 4 x 4 square about its top-left corner keeps (10, 10) fixed and fills columns
    // and rows 10..17. The anchor's y runs upwards, so 1 is the top edge.
    cxt.scaleX = cxt.scaleY = 2.0f;
    cxt.anchorX = 0.0f;  // left edge
    cxt.anchorY = 1.0f;  // top edge
    ASSERT_TRUE(m_screen.Draw(bitmap.get(), 10, 10, &cxt));
    EXPECT_CANVAS("top-left stays", 10, 10, kRed);
    EXPECT_CANVAS("grown right and down", 17, 17, kRed);
    EXPECT_CANVAS("not up", 10, 9, kBlack);
    EXPECT_CANVAS("not past twice the size", 18, 10, kBlack);
    EXPECT_FLOAT_EQ(1.0f, bitmap->GetSprite()->getScaleX());
    EXPECT_FLOAT_EQ(1.0f, bitmap->GetSprite()->getScaleY());

    // Rotation of a quarter turn about the centre: a 8x2 bar stands upright.
    auto bar = RedThenGreen();
    XDrawCxt turn;
    // The anchor is left at its default, the centre. The 8 x 2 bar then covers columns 33..34 and
    // rows 27..34, with the red left half in rows 27..30 and the green half in rows 31..34, which
    // is a clockwise turn.
    turn.rotation = 90.0f;
    ASSERT_TRUE(m_screen.Draw(bar.get(), 30, 30, &turn));  // centre at (34, 31)
    Reread();
    EXPECT_CANVAS("upper end (left half turned up)", 34, 28, kRed);
    EXPECT_CANVAS("lower end", 34, 33, kGreen);
    EXPECT_CANVAS("no longer wide", 30, 31, kBlack);
    EXPECT_FLOAT_EQ(0.0f, bar->GetSprite()->getRotation());
}

TEST_F(CanvasDrawTest, SubRectangleIsCutToTheTextureRectangle) {
    struct Case {
        const char* name;
        int sx, w;
        int drawnWidth;  // pixels drawn from x = 10
        Rgba first;
    };
    // Worked for the 8-pixel width: start -5 with width 8 spans -5..2, of which columns 0..2
    // remain, drawn from x = 10 and not shifted right by 5. Start 6 with width 5 spans 6..10, of
    // which columns 6..7 remain.
    const Case cases[] = {
        {"inside", 4, 4, 4, kGreen},
        {"negative start begins at the left edge", -5, 8, 3, kRed},
        {"reaching past the right edge is cut", 6, 5, 2, kGreen},
        {"start beyond the width draws nothing", 9, 4, 0, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseFrame(kW, kH, kW, kH);
        auto bitmap = RedThenGreen();
        const engine::Rect before = bitmap->GetSprite()->getTextureRect();
        // The draw answers true in every case, even when the cut leaves nothing to draw.
        EXPECT_TRUE(m_screen.Draw(10, 10, c.w, 2, bitmap.get(), c.sx, 0));
        EXPECT_TRUE(Near("first column", CanvasAt(10, 10), c.first));
        if (c.drawnWidth > 0) {
            EXPECT_TRUE(Near("last column", CanvasAt(10 + c.drawnWidth - 1, 11), c.first));
        }
        // With a drawn width of 0 this is the first column again, which must be black as well.
        EXPECT_TRUE(Near("past the part", CanvasAt(10 + c.drawnWidth, 10), kBlack));
        // The sprite's texture rectangle must be back to the whole image, or the next draw and
        // GetWidth would see only the part.
        EXPECT_TRUE(before == bitmap->GetSprite()->getTextureRect());
        EXPECT_EQ(8, bitmap->GetWidth());
    }
}

TEST_F(CanvasDrawTest, ContextClipCutsTheDrawAndIsRemovedAfterwards) {
    auto bitmap = BitmapOf(SolidTexture(16, 16, kRed));
    XDrawCxt cxt;
    cxt.clip = XRect(20, 24, 64, 28);  // canvas rows 24..27, columns from 20
    // The 16 x 16 bitmap at (16, 20) covers columns 16..31 and rows 20..35. Cut by the clip,
    // columns 20..31 and rows 24..27 remain.
    ASSERT_TRUE(m_screen.Draw(bitmap.get(), 16, 20, &cxt));
    EXPECT_CANVAS("inside the clip", 20, 24, kRed);
    EXPECT_CANVAS("inside the clip, last row", 31, 27, kRed);
    EXPECT_CANVAS("above the clip", 20, 23, kBlack);
    EXPECT_CANVAS("below the clip", 20, 28, kBlack);
    EXPECT_CANVAS("left of the clip", 19, 25, kBlack);
    EXPECT_TRUE(bitmap->GetSprite()->getClipRect().empty());

    // The sub-rectangle overload takes a context too and must likewise leave no clip on the
    // sprite.
    ASSERT_TRUE(m_screen.Draw(bitmap.get(), 16, 20, 8, 8, 0, 0, &cxt));
    EXPECT_TRUE(bitmap->GetSprite()->getClipRect().empty());

    // The same sprite drawn again without a clip is whole.
    ASSERT_TRUE(m_screen.Draw(40, 40, bitmap.get()));
    Reread();
    EXPECT_CANVAS("later draw unclipped", 40, 40, kRed);
}

TEST_F(CanvasDrawTest, DrawWithoutASpriteFails) {
    SpriteBitmap empty("", "none.png");
    XDrawCxt cxt;
    // Every overload used here must answer false for a bitmap without a sprite, and the null
    // pointer is tried where the call takes no context.
    EXPECT_FALSE(m_screen.Draw(0, 0, &empty));
    EXPECT_FALSE(m_screen.Draw(&empty, 0, 0, &cxt));
    EXPECT_FALSE(m_screen.Draw(&empty, 0, 0, 2, 2, 0, 0, &cxt));
    EXPECT_FALSE(m_screen.Draw(0, 0, nullptr));
    EXPECT_FALSE(m_screen.DrawFullScreen(nullptr, false, 0));
    EXPECT_FALSE(m_screen.DrawFullScreen(&empty, false, 0));
}

TEST_F(CanvasDrawTest, NineSliceBoxIsScissoredToTheVisibleRows) {
    UseFrame(200, 200, 200, 200);
    auto source = BitmapOf(SolidTexture(12, 12, kRed));
    XScale9Bitmap box;
    // The centre runs from 4 to 8 on both axes, which divides the 12 x 12 image into nine pieces
    // of 4 x 4.
    ASSERT_TRUE(box.Create(source, XRect(4, 4, 8, 8)));
    box.SetSize(50, 40);
    const engine::Size contentBefore = box.GetSprite()->getContentSize();

    // The 50 x 40 box at (100, 100) covers columns 100..149 and rows 100..139. The clip starts at
    // row 120, so rows 120..139 stay visible.
    EXPECT_TRUE(box.Draw(&m_screen, 100, 100, XRect(0, 120, 500, 500), nullptr));
    EXPECT_CANVAS("first visible row", 100, 120, kRed);
    EXPECT_CANVAS("last row of the box", 149, 139, kRed);
    EXPECT_CANVAS("row above the clip", 100, 119, kBlack);
    EXPECT_CANVAS("top of the box, cut", 120, 100, kBlack);
    EXPECT_CANVAS("below the box", 100, 140, kBlack);
    // Clipping must not resize the box for good; a changed content size would distort the next
    // draw.
    EXPECT_TRUE(contentBefore == box.GetSprite()->getContentSize());

    // Wholly above the clip: nothing drawn, content size and opacity still restored.
    UseFrame(200, 200, 200, 200);
    XDrawCxt cxt;
    cxt.alpha = 100;
    // The box covers rows 10..49 and the clip begins at row 120. The alpha of 100 is there to show
    // that opacity is restored even when nothing is visible.
    box.Draw(&m_screen, 100, 10, XRect(0, 120, 500, 500), &cxt);
    EXPECT_CANVAS("nothing drawn", 120, 30, kBlack);
    EXPECT_TRUE(contentBefore == box.GetSprite()->getContentSize());
    EXPECT_EQ(255, box.GetSprite()->getOpacity());

    // Cut on the left and the right.
    UseFrame(200, 200, 200, 200);
    // The box spans columns 10..59 here and loses 10..29 to the clip. In the draw after it the box
    // spans 100..149 and keeps 100..119, because the clip's right edge is exclusive.
    box.Draw(&m_screen, 10, 10, XRect(30, 0, 200, 200), nullptr);
    EXPECT_CANVAS("left of the clip", 29, 20, kBlack);
    EXPECT_CANVAS("right of the clip line", 30, 20, kRed);
    Reread();
    box.Draw(&m_screen, 100, 60, XRect(0, 0, 120, 200), nullptr);
    Reread();
    EXPECT_CANVAS("right cut, inside", 119, 70, kRed);
    EXPECT_CANVAS("right cut, outside", 120, 70, kBlack);
}

TEST_F(CanvasDrawTest, FullScreenDrawCoversTheCanvas) {
    // Relatively taller: fit the width (scale 2), top edge at the canvas top.
    UseFrame(200, 200, 200, 200);
    auto tall = BitmapOf(PaintedTexture(100, 200, [](int, int y) { return y < 50 ? kRed : kBlue; }));
    // Scale 200 / 100 = 2 makes the image 400 rows high. The lower 200 fall off the canvas, and
    // the 50 red rows become rows 0..99.
    ASSERT_TRUE(m_screen.DrawFullScreen(tall.get(), false, 0));
    EXPECT_CANVAS("top row", 0, 0, kRed);
    // Scaled images are filtered: look two pixels away from the colour edge.
    EXPECT_CANVAS("red down to row 100", 199, 97, kRed);
    EXPECT_CANVAS("blue from row 100", 0, 102, kBlue);
    EXPECT_CANVAS("bottom row", 199, 199, kBlue);
    EXPECT_FLOAT_EQ(1.0f, tall->GetSprite()->getScaleX());

    // Relatively wider and scaled down: fit the height, centred, nothing left uncovered.
    UseFrame(200, 100, 200, 100);
    auto wide =
        BitmapOf(PaintedTexture(400, 200, [](int x, int) { return x < 100 ? kRed : x < 300 ? kGreen : kBlue; }));
    // Scale 100 / 200 = 0.5 turns the 400 columns into 200: red in 0..49, green in 50..149 and
    // blue in 150..199.
    ASSERT_TRUE(m_screen.DrawFullScreen(wide.get(), false, 0));
    EXPECT_CANVAS("left edge", 0, 0, kRed);
    EXPECT_CANVAS("left quarter", 49, 99, kRed);
    EXPECT_CANVAS("middle", 100, 50, kGreen);
    EXPECT_CANVAS("right edge", 199, 99, kBlue);
    EXPECT_CANVAS("top right", 199, 0, kBlue);

    // Wrapping halfway: the second copy fills what the first leaves.
    UseFrame(100, 100, 100, 100);
    auto strip = BitmapOf(PaintedTexture(200, 100, [](int x, int) { return x < 100 ? kRed : kBlue; }));
    // Red is the strip's start and blue its end, so blue at column 10 and red at column 90 place
    // the seam between the two copies somewhere between those columns.
    ASSERT_TRUE(m_screen.DrawFullScreen(strip.get(), true, -0.5f));
    EXPECT_CANVAS("left half shows the first copy's end", 10, 50, kBlue);
    EXPECT_CANVAS("right half shows the second copy's start", 90, 50, kRed);
}

TEST_F(CanvasDrawTest, BoxesAndLines) {
    // The box's alpha is the argument's, whatever the colour's own alpha.
    ASSERT_TRUE(m_screen.DrawBox(XRect(4, 4, 12, 10), WPixel(255, 0, 0, 10), 0, 150));
    EXPECT_TRUE(Near("box inside", CanvasAt(4, 4), Rgba{150, 0, 0, 255}, 4));
    EXPECT_TRUE(Near("box last pixel", CanvasAt(11, 9), Rgba{150, 0, 0, 255}, 4));
    EXPECT_CANVAS("box right edge is exclusive", 12, 5, kBlack);
    EXPECT_CANVAS("box bottom edge is exclusive", 5, 10, kBlack);
    // Left equals right, so the box has no width. That counts as success, not as an error.
    EXPECT_TRUE(m_screen.DrawBox(XRect(20, 20, 20, 30), WPixel(255, 255, 255), 0, 255));
    Reread();
    EXPECT_CANVAS("empty box draws nothing", 20, 25, kBlack);

    // A horizontal line at canvas row 40 lands there, not at the mirrored row.
    ASSERT_TRUE(m_screen.DrawLine(XPoint(10, 40), XPoint(50, 40), WPixel(0, 255, 0), 0, 255));
    Reread();
    // A line along a row boundary may be rasterised into the row on either side of it, so both
    // neighbours are accepted.
    const bool onRow = Near("", CanvasAt(30, 40), kGreen) || Near("", CanvasAt(30, 39), kGreen);
    EXPECT_TRUE(onRow);
    EXPECT_CANVAS("mirrored row stays dark", 30, 63 - 40, kBlack);

    // Below the detail threshold a lightning segment is one straight line (engine
    // coordinates, y up).
    engine::SetDrawColor(engine::Color4F(1, 0, 0, 1));
    // y = 20.5 is the middle of pixel row 20, which leaves no doubt about the row the segment
    // fills.
    m_screen.DrawLighting(10.0f, 20.5f, 50.0f, 20.5f, 4.0f);
    Reread();
    EXPECT_PIXEL("straight segment", 30, 20, kRed);

    ASSERT_TRUE(m_screen.DrawRectangle(XRect(40, 4, 60, 20), WPixel(0, 0, 255)));
    Reread();
    EXPECT_CANVAS("inside the outline stays dark", 50, 12, kBlack);
    // The top edge lies on the boundary at row 4, so it may appear in row 4 or in row 3, as with
    // the horizontal line above.
    const bool topEdge = Near("", CanvasAt(50, 4), kBlue) || Near("", CanvasAt(50, 3), kBlue);
    EXPECT_TRUE(topEdge);
}

TEST_F(CanvasDrawTest, BindMaskTakesTheTextureFromTheResourceManager) {
    WritableHub files("bind_mask");
    ASSERT_TRUE(files.ok);
    // The picture is written with forward slashes and asked for below with backslashes, so the
    // lookup only succeeds if the path is normalised first.
    ASSERT_TRUE(files.WritePng("Data/mask/m.png", 4, 4));
    RecordingTrace trace;

    // The same call fails on m_screen and succeeds on the created canvas, where the mask goes onto
    // the sprite of the render texture.
    EXPECT_FALSE(m_screen.BindMask("Data\\mask\\m.png"));
    WCanvas canvas;
    ASSERT_TRUE(canvas.Create(8, 8));
    EXPECT_TRUE(canvas.BindMask("Data\\mask\\m.png"));
    engine::Texture* mask = canvas.GetRenderTexture()->getSprite()->getMaskTexture();
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(4, mask->pixelsWide());

    // A missing texture is traced with the normalised path and unbinds the mask.
    EXPECT_TRUE(canvas.BindMask("Data\\mask\\none.png"));
    EXPECT_EQ(nullptr, canvas.GetRenderTexture()->getSprite()->getMaskTexture());
    const std::vector<std::string> lines = trace.Texts();
    // All traced lines are searched, so it doesn't matter what else is traced before or after this
    // one.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "fail to find texture Data/mask/none.png"));
}

// Records the point, colours and clip each draw receives; 10 pixels per byte, 21 high.
class RecordingFont : public ITTFont {
public:
    struct Call {
        int x, y;
        uint32_t colour, second;
        bool clipped;
        XRect clip;
        int alpha;
    };
    long GetHeight() override { return 21; }
    bool IsBold() override { return false; }
    bool IsItalic() override { return false; }
    bool IsUnderline() override { return false; }
    enFontType GetFontType() override { return FONT_TYPE_SYSTEM; }
    long GetLength(const char* text) override { return GetTextWidth(text, long(std::strlen(text))); }
    long GetTextWidth(const char*, long length) override { return 10 * length; }
    int DrawString(int x, int y, const char* text, WPixel colour, const XRect* clip, int alpha) override {
        // The fixed second colour marks calls that came through this overload. The first text
        // check looks for 66, 66, 66 to show that the canvas passed no second colour of its own.
        return DrawString(x, y, text, colour, WPixel(66, 66, 66), clip, alpha);
    }
    int DrawString(int x, int y, const char*, WPixel colour, WPixel second, const XRect* clip, int alpha) override {
        // The clip is copied, because the pointer need not outlive the call. A null clip is
        // recorded as clipped = false with a default rectangle.
        calls.push_back({x, y, uint32_t(colour), uint32_t(second), clip != nullptr, clip ? *clip : XRect(), alpha});
        return 0;
    }
    std::vector<Call> calls;
};

TEST_F(CanvasDrawTest, TextIsCentredOnItsBoxInEngineCoordinates) {
    RecordingFont font;
    const int H = m_screen.GetHeight();
    ASSERT_TRUE(m_screen.DrawString(&font, 10, 20, "abc", WPixel(1, 2, 3), 200));
    ASSERT_EQ(1u, font.calls.size());
    // "abc" is 30 pixels wide, so its centre lies 15 to the right of x = 10. Half the font height
    // is 21 / 2 = 10 in integers, and y is subtracted from the canvas height because engine rows
    // count upwards.
    EXPECT_EQ(10 + 15, font.calls[0].x);
    EXPECT_EQ(H - 20 - 10, font.calls[0].y);
    EXPECT_EQ(uint32_t(WPixel(66, 66, 66)), font.calls[0].second);
    EXPECT_FALSE(font.calls[0].clipped);
    EXPECT_EQ(200, font.calls[0].alpha);

    // Clipped: the local clip is relative to the text's corner; a clip lower than the
    // font centres on the clip.
    ASSERT_TRUE(m_screen.DrawClipText(&font, 10, 20, "abc", WPixel(1, 2, 3), XRect(15, 0, 100, 30), 255));
    ASSERT_EQ(2u, font.calls.size());
    const RecordingFont::Call& c = font.calls[1];
    // The text's box is columns 10..39 and rows 20..40. The clip moves the left edge to 15, to
    // which half the text width is added, and leaves rows 20..29, whose half height of 5 replaces
    // the font's 10.
    EXPECT_EQ(15 + 15, c.x);
    EXPECT_EQ(H - 20 - 5, c.y);
    ASSERT_TRUE(c.clipped);
    // Relative to the corner (10, 20), the clip (15, 0, 100, 30) becomes left 5, right 90 and
    // bottom 10. Its top would be -20 and is held at 0.
    EXPECT_EQ(5, c.clip.left);
    EXPECT_EQ(0, c.clip.top);
    EXPECT_EQ(90, c.clip.right);
    EXPECT_EQ(10, c.clip.bottom);

    // Text wider than the clip centres on the clip's width.
    ASSERT_TRUE(m_screen.DrawClipText(&font, 0, 0, "abcdefghij", WPixel(1, 2, 3), XRect(0, 0, 40, 40), 255));
    // Ten letters are 100 pixels wide but the clip only 40, so x is 40 / 2 = 20. The 40-row clip
    // is higher than the font, so y again uses half the font height.
    EXPECT_EQ(20, font.calls.back().x);
    EXPECT_EQ(H - 10, font.calls.back().y);

    // A clip that leaves nothing draws nothing and still answers true.
    EXPECT_TRUE(m_screen.DrawClipText(&font, 50, 20, "abc", WPixel(1, 2, 3), XRect(0, 0, 40, 40), 255));
    // The text starts at column 50, past the clip's right edge at 40. The count staying at 3 shows
    // that the font was not called at all.
    EXPECT_EQ(3u, font.calls.size());
    EXPECT_FALSE(m_screen.DrawString(&font, 0, 0, nullptr, WPixel(1, 2, 3), 255));
}

TEST_F(CanvasDrawTest, CanvasThatCannotBeMadeFails) {
    WCanvas canvas;
    // One side of zero is enough for Create to refuse, even when the other side is valid.
    EXPECT_FALSE(canvas.Create(0, 16));
    EXPECT_FALSE(canvas.Create(-4, -4));
}

}  // namespace
