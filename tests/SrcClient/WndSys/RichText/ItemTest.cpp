/*
 * Checks rich text items directly, without the tag parser: where text splits, how links react to
 * the pointer, how lines and columns place their items, and how picture strips animate. Draws go
 * to a recording canvas, whose strings are compared with the expected positions and clips. Those
 * numbers rest on the fixture's font, 8 by 16 pixels a character. The image tests add a time axis
 * whose clock moves in 10 ms steps.
 */
#include "RichTextSupport.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"
#include "TimeAxis.h"

namespace {


class ItemTest : public RichTextTest {};

TEST_F(ItemTest, SplitPositionsFollowUtf8Characters) {
    // Positions are byte offsets, and a width of -1 sets no limit. At 17 pixels, a and the
    // two-byte character fill 16, so the split is at 1 + 2 = 3; at 24 the three-byte one fits too,
    // giving 6. The stray byte 0xff ends the split however wide the space.
    struct Case {
        const char* text;
        int width;
        int pos;
    } cases[] = {
        {"abc", -1, 3},       {"", -1, 0},           {"abc", 7, 0},        {"abc", 8, 1},
        {"abc", 16, 2},       {"abc", 17, 2},        {"abc", 100, 3},      {"a\xc3\xa9\xe4\xb8\xad" "b", 17, 3},
        {"a\xc3\xa9\xe4\xb8\xad" "b", 24, 6},        {"ab\xff" "cd", 100, 2}, {"\xe4\xb8\xad", 7, 0},
    };
    for (const Case& c : cases) {
        XItemText* t = NewText(c.text);
        EXPECT_EQ(c.pos, t->CalcSplitPos(c.width)) << c.text << " @" << c.width;
        t->Release();
    }

    XItemText* t = NewText("a\xc3\xa9z");
    t->SetProperty("k", "v");
    t->SetLinkStyle(1);
    XItem *first = nullptr, *rest = nullptr;
    // Both halves must be released by the caller, while t stays usable for the second split below.
    t->SplitItem(16, first, rest);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("a\xc3\xa9", static_cast<XItemText*>(first)->GetText());
    EXPECT_EQ("z", static_cast<XItemText*>(rest)->GetText());
    EXPECT_EQ(8, rest->GetWidth());
    EXPECT_EQ("v", rest->GetProperty("k"));
    first->SetLinkStyle(2);
    EXPECT_EQ(3, first->GetLinkStyle());  // bits only add
    first->Release();
    rest->Release();

    // Here rest is t itself, so the single Release below covers both pointers.
    t->SplitItem(4, first, rest);  // not even one character
    EXPECT_EQ(nullptr, first);
    EXPECT_EQ(t, rest);
    t->Release();
}

TEST_F(ItemTest, LinkHeightFollowsTheUnderlineAndThePointer) {
    XItemLinkText always;
    always.SetFont(font);
    always.SetUnderlineType(LUT_ALWAYS);
    always.SetText("go");
    EXPECT_EQ(17, always.GetHeight());

    XItemLinkText hover;
    hover.SetFont(font);
    hover.SetUnderlineType(LUT_HOVER);
    hover.SetRolloverColor(WPixel(0, 255, 0));
    hover.SetNotVisitedColor(WPixel(1, 1, 1));
    hover.SetVisitedColor(WPixel(2, 2, 2));
    hover.SetText("go");
    EXPECT_EQ(16, hover.GetHeight());
    hover.OnMouseEnter();
    EXPECT_EQ(18, hover.GetHeight());
    EXPECT_EQ("00ff00", Hex(hover.GetTextColor()));
    // Letting the button go marks the link visited, but the rollover colour shows until the
    // pointer leaves.
    hover.OnMouseUp(1, 0, XPoint());
    hover.OnMouseExit();
    EXPECT_EQ(16, hover.GetHeight());
    EXPECT_EQ("020202", Hex(hover.GetTextColor()));  // visited

    hover.SetLinkChoosen(0);  // link id 0: chosen, and deaf to the pointer
    hover.OnMouseEnter();
    EXPECT_EQ(16, hover.GetHeight());
}

TEST_F(ItemTest, LinkUnderlineIsDrawnOnlyInsideTheClip) {
    XItemLinkText link;
    link.SetFont(font);
    link.SetUnderlineType(LUT_ALWAYS);
    link.SetText("go");  // 16 x 17
    // The item stands at 10,10 and is 17 tall, so it ends at 27. The underline starts at 25 and is
    // 3 tall, reaching 28, yet a clip ending at 27 does not shorten it. Only the sides are cut: 12
    // to 20 leaves 8 pixels.
    struct Case {
        XRect clip;
        const char* box;
    } cases[] = {
        {XRect(0, 0, 100, 100), "box  10,25 16x3 clip=0,0,0,0"},
        {XRect(10, 10, 26, 27), "box  10,25 16x3 clip=0,0,0,0"},  // the item's own box
        {XRect(12, 10, 20, 27), "box  12,25 8x3 clip=0,0,0,0"},   // cut left and right
        {XRect(0, 0, 100, 20), ""},                               // underline below the clip
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas;
        XRect clip = c.clip;
        link.OnDraw(&canvas, 10, 10, clip, 255);
        std::string boxes;
        for (const std::string& d : canvas.draws) boxes += d;
        EXPECT_EQ(c.box, boxes) << RectText(c.clip);
    }
}

TEST_F(ItemTest, LinesAndColumnsStackTheirItems) {
    std::vector<std::string> log;
    XLine line;
    EXPECT_FALSE(line.AddItem(nullptr, nullptr));
    line.AddItem(new SizedItem(10, 12, &log, "a"), nullptr);
    line.AddItem(new SizedItem(20, 16, &log, "b"), nullptr);
    EXPECT_EQ(30, line.GetWidth());
    EXPECT_EQ(16, line.GetHeight());
    EXPECT_EQ(10, line.GetItem(1)->GetOffset());
    RecordingCanvas canvas;
    XRect clip(0, 0, 500, 500);
    line.OnDraw(&canvas, 100, 50, clip, 255);
    // Items are centred in the line: a is 12 tall in 16, so it starts (16 - 12) / 2 = 2 lower.
    // Each is clipped to its own box.
    EXPECT_EQ((std::vector<std::string>{"a draw 100,52 clip=100,52,110,64", "b draw 110,50 clip=110,50,130,66"}), log);

    XLine tall;
    tall.SetHeight(20);
    tall.AddItem(new SizedItem(5, 16), nullptr);
    EXPECT_EQ(20, tall.GetHeight());

    log.clear();
    {
        // Each item takes 2 pixels more than its height: 2 x (10 + 2) = 24, so y starts at 112.
        // Both are clipped to the whole column, and the inner scope destroys it before the count.
        XColumn col;
        col.AddItem(new SizedItem(10, 10, &log, "x"), nullptr);
        col.AddItem(new SizedItem(30, 10, &log, "y"), nullptr);
        EXPECT_EQ(24, col.GetHeight());
        EXPECT_EQ(30, col.GetWidth());
        col.OnDraw(&canvas, 0, 100, clip, 255);
        EXPECT_EQ((std::vector<std::string>{"x draw 0,100 clip=0,100,30,124", "y draw 0,112 clip=0,100,30,124"}), log);
    }
    EXPECT_EQ(3, SizedItem::alive);  // the column released its items
    line.Clear();
    tall.Clear();
    EXPECT_EQ(0, SizedItem::alive);
}

TEST_F(ItemTest, SeparatorLineDrawsOnlyItsPictureAcrossTheClip) {
    XSepLine sep;
    sep.AddItem(NewText("hidden"), nullptr);
    TextCanvas canvas;
    XRect clip(0, 0, 300, 100);
    sep.OnDraw(&canvas, 0, 10, clip, 255);
    EXPECT_TRUE(canvas.draws.empty());  // neither the text nor a picture not loaded
}

// The client's axis on a clock that moves only when the test says.
class ImageTimingTest : public RichTextTest {
protected:
    void SetUp() override {
        RichTextTest::SetUp();
        // No item is handed the axis; this global is how they reach it, so it must be set before
        // one is made.
        g_pTimeAxis = &axis;
        ASSERT_TRUE(axis.Create(7500, 10, true));
        axis.OnCheck();
    }
    void TearDown() override {
        g_pTimeAxis = nullptr;
        RichTextTest::TearDown();
    }
    // The axis is checked after each 10 ms, so a timer fires at its own tick. A remainder is
    // dropped: Step(15) advances 10.
    void Step(int ms) {
        for (int k = 0; k < ms / 10; ++k) {
            clock.Advance(10);
            axis.OnCheck();
        }
    }
    XItemImage* Strip(int frames) {
        XItemImage* item = new XItemImage();
        PicResourceEx pic;
        pic.pic = MakePic("strip", 128, 16);
        item->SetBitmap(pic);
        item->SetFrameCount(frames);
        item->SetDelay(500);  // too late: the timer keeps its 200 ms
        return item;
    }

    FakeClock clock;
    TimeAxis axis;
};

TEST_F(ImageTimingTest, FramesAdvanceEvery200MsOnTheSteppedClock) {
    XItemImage* item = Strip(4);
    EXPECT_EQ(32, item->GetWidth());
    // Each frame change and the time it came at.
    std::vector<int> frames, times;
    // The comparison below reads four entries, so the loop must last for four changes: 4 x 200 =
    // 800 ms fits in 1000.
    for (int t = 10; t <= 1000; t += 10) {
        const int before = item->GetCurrentFrame();
        Step(10);
        if (item->GetCurrentFrame() != before) {
            frames.push_back(item->GetCurrentFrame());
            times.push_back(t);
        }
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 0}), std::vector<int>(frames.begin(), frames.begin() + 4));
    for (size_t k = 1; k < times.size(); ++k) EXPECT_EQ(200, times[k] - times[k - 1]) << k;
    RecordingCanvas canvas;
    XRect clip(0, 0, 100, 100);
    item->OnDraw(&canvas, 5, 6, clip, 255);
    EXPECT_EQ((std::vector<std::string>{"pic strip 5,6 32x16 clip=0,0,100,100"}), canvas.draws);
    item->Release();
    EXPECT_EQ(0u, axis.LiveTimerCount());
}

TEST_F(ImageTimingTest, FrameCountsBelowOneDrawAsOneFrame) {
    // Counts of 0 and -3 act like 1: the whole 128 pixels are one frame and no timer is started.
    for (int frames : {0, -3, 1}) {
        XItemImage* item = Strip(frames);
        EXPECT_EQ(0u, axis.LiveTimerCount()) << frames;
        EXPECT_EQ(128, item->GetWidth()) << frames;
        RecordingCanvas canvas;
        XRect clip(0, 0, 200, 100);
        item->OnDraw(&canvas, 0, 0, clip, 255);
        EXPECT_EQ((std::vector<std::string>{"pic strip 0,0 128x16 clip=0,0,200,100"}), canvas.draws) << frames;
        Step(400);
        EXPECT_EQ(0, item->GetCurrentFrame());
        item->Release();
    }
}

}  // namespace
