// Fonts: the manager's start-up fonts, widths, the per-string texture cache and its
// sweep on the test clock, and clipped string draws checked by pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Engine/Sprite.h"
#include "Engine/TtfText.h"
#include "Platform/GlTestSupport.h"
#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"
#include "font/XFont.h"
#include "font/XFontMgr.h"

namespace {

// The cases that need glyphs use the first readable TrueType file from a short list and skip when
// there is none. They measure text, or draw strings into a small frame and read back its pixels. A
// string's texture enters its font's cache at the first lookup or draw and is found there by later
// ones, so tests can inspect or replace a cached sprite between two draws. Ageing of that cache
// follows a fake clock, which moves only when a test advances it.
const char* FontFile() {
    static const char* const kCandidates[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    for (const char* f : kCandidates)
        if (access(f, R_OK) == 0) return f;
    return nullptr;
}

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body,
// ahead of anything that uses the file. Inside a helper it would leave only the helper.
#define REQUIRE_FONT() \
    if (!FontFile()) GTEST_SKIP() << "no TrueType font installed (fonts-wqy-microhei or fonts-dejavu-core)"

// Later than any clock an earlier test of this process may have left the sweep tick at.
const int64_t kFarFuture = 4102444800000LL;

TEST(FontMgrTest, StartupFontsByNameWithTheirHeights) {
    XFontMgr* mgr = XFontMgr::GetInstance();
    ASSERT_TRUE(mgr->Create());
    struct Case {
        const char* name;
        long height;
    };
    // The heights are the nominal size plus 3: "system14" gives 17, and plain "system" is 18 + 3 =
    // 21.
    const Case cases[] = {{"system", 21},   {"system14", 17}, {"system16", 19}, {"system20", 23}, {"system22", 25},
                          {"system24", 27}, {"system30", 33}, {"system36", 39}, {"system42", 45}};
    for (const Case& c : cases) {
        boost::shared_ptr<ITTFont> font = mgr->GetFont(c.name);
        ASSERT_TRUE(font) << c.name;
        EXPECT_EQ(font->GetHeight(), c.height) << c.name;
        EXPECT_EQ(font->GetFontType(), FONT_TYPE_SYSTEM) << c.name;
        XFontMgr::stFontInfo* info = mgr->GetFontInfo(font.get());
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->name, c.name);
        EXPECT_EQ(info->size, c.height - 3);
        EXPECT_EQ(info->style, 8);
        EXPECT_EQ(info->fontFile, engine::GetStartupFontFile());
    }
    EXPECT_EQ(mgr->GetDefaultFont(), mgr->GetFont("system"));
    // Near misses, another letter case, the empty name and null all fall back to the default font.
    // The cast gives the list a single element type, which a bare nullptr would break.
    for (const char* unknown : {"system15", "System20", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(mgr->GetFont(unknown), mgr->GetDefaultFont()) << (unknown ? unknown : "(null)");
    // A font the manager did not make has no info, not even the default font's.
    XFont stranger;
    EXPECT_EQ(mgr->GetFontInfo(&stranger), nullptr);
}

TEST(FontTest, ColourDropsTheAlpha) {
    // The bytes are alpha, red, green, blue: 0x80 is dropped, leaving 0xFF = 255, 0x80 = 128 and
    // 0.
    const engine::Color3B c = ToColor3B(WPixel(0x80FF8000u));
    EXPECT_EQ(int(c.r), 255);
    EXPECT_EQ(int(c.g), 128);
    EXPECT_EQ(int(c.b), 0);
}

TEST(FontTest, WidthsOfTextsAndPrefixes) {
    REQUIRE_FONT();
    XFont font;
    ASSERT_TRUE(font.Create(FontFile(), 20, false, false, false, FONT_TYPE_SYSTEM));
    EXPECT_EQ(font.GetLength(nullptr), 0);
    EXPECT_EQ(font.GetLength(""), 0);
    EXPECT_EQ(font.GetTextWidth("abc", 0), 0);
    EXPECT_EQ(font.GetTextWidth("abc", -1), 0);
    EXPECT_EQ(font.GetTextWidth(nullptr, 3), 0);
    const long whole = font.GetLength("Wide text");
    EXPECT_GT(whole, 0);
    // The text has 9 characters, so a prefix of 9 is the whole string, while 4 measures just
    // "Wide".
    EXPECT_EQ(font.GetTextWidth("Wide text", 9), whole);
    EXPECT_EQ(whole, engine::MeasureTextWidth("Wide text", 9, FontFile(), 20));
    EXPECT_LT(font.GetTextWidth("Wide text", 4), whole);
    XFont missing;
    // The result of Create is left unchecked on purpose of the next line: whatever it answers,
    // measuring must give 0.
    missing.Create("/no/such/font.ttf", 20, false, false, false, FONT_TYPE_SYSTEM);
    EXPECT_EQ(missing.GetLength("abc"), 0);
}

class FontDrawTest : public gltest::GlTest {
protected:
    // Needs a font file, so call it after REQUIRE_FONT. A failed ASSERT leaves only this helper
    // and the calling test runs on.
    void Make(XFont& font, long size = 18) {
        ASSERT_TRUE(font.Create(FontFile(), size, false, false, false, FONT_TYPE_SYSTEM));
    }
};

TEST_F(FontDrawTest, OneTexturePerStringAndFontAndTheSecondDrawRenewsTheEntry) {
    REQUIRE_FONT();
    FakeClock clock(kFarFuture);
    XFont small, large;
    Make(small);
    Make(large, 20);
    small.DrawString(32, 32, "hello", WPixel(255, 0, 0), nullptr, 255);
    stRenderString* entry = small.GetRenderString("hello");
    ASSERT_NE(entry, nullptr);
    EngineSprite* sprite = entry->sprite.Get();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getTexture(), nullptr);
    const TTick first = entry->lastUse;
    clock.Advance(1000);
    // Another place and colour still hit the same entry, so neither is part of the cache key.
    small.DrawString(10, 10, "hello", WPixel(0, 255, 0), nullptr, 255);
    EXPECT_EQ(small.GetCacheSize(), 1u);
    EXPECT_EQ(small.GetRenderString("hello")->sprite.Get(), sprite);
    // The entry pointer taken before the second draw shows the new time, so the entry is renewed
    // in place and not replaced.
    EXPECT_EQ(entry->lastUse - first, 1000);

    // Each font has its own cache: the same text at size 20 gets a sprite of its own.
    large.DrawString(32, 32, "hello", WPixel(255, 0, 0), nullptr, 255);
    EXPECT_EQ(large.GetCacheSize(), 1u);
    EXPECT_NE(large.GetRenderString("hello")->sprite.Get(), sprite);

    EXPECT_EQ(small.GetRenderString(""), nullptr);
    EXPECT_EQ(small.GetRenderString(nullptr), nullptr);
    small.DrawString(0, 0, "", WPixel(255, 0, 0), nullptr, 255);
    EXPECT_EQ(small.GetCacheSize(), 1u);
    small.ClearTextureCache();
    EXPECT_EQ(small.GetCacheSize(), 0u);
}

TEST_F(FontDrawTest, TextIsDrawnCentredInItsColour) {
    REQUIRE_FONT();
    XFont font;
    Make(font, 24);
    font.DrawString(32, 32, "MW", WPixel(255, 0, 0), nullptr, 255);
    int ink = 0, wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const gltest::Rgba p = At(x, y);
            // Any red at all counts as ink, so the blended edges of the glyphs are checked for
            // stray colour and position too.
            if (p.r > 0) ++ink;
            if (p.g > 0 || p.b > 0) ++wrong;
            if (p.r > 0 && (y < 32 - 16 || y > 32 + 16)) ++wrong;  // within the line around the centre
        }
    EXPECT_GT(ink, 20);
    EXPECT_EQ(wrong, 0);
}

TEST_F(FontDrawTest, EachFontSweepsStringsUnusedForMoreThanTenSecondsOnceEveryFiveOfItsOwnClock) {
    REQUIRE_FONT();
    FakeClock clock(kFarFuture);
    XFont a, b;
    Make(a);
    Make(b);
    const WPixel white(255, 255, 255);
    // Times below count from here: "x" and "b" at 0, "y" at 1, and the next round of draws at
    // 10001.
    a.DrawString(32, 32, "x", white, nullptr, 255);  // starts a's clock
    b.DrawString(32, 32, "b", white, nullptr, 255);  // starts b's clock
    clock.Advance(1);
    a.DrawString(32, 32, "y", white, nullptr, 255);
    clock.Advance(10000);
    // "x" was drawn 10001 ms ago and goes, "y" 10000 ms ago and stays.
    a.DrawString(32, 32, "z", white, nullptr, 255);
    EXPECT_EQ(a.GetCacheSize(), 2u);
    // a's sweep does not stand for b's: b sweeps on its own clock in the same period.
    b.DrawString(32, 32, "c", white, nullptr, 255);
    // "b" was drawn at 0 and is 10001 ms old, just over the limit, so "c" alone remains.
    EXPECT_EQ(b.GetCacheSize(), 1u);
    EXPECT_NE(b.GetRenderString("c"), nullptr);
    b.DrawString(32, 32, "d", white, nullptr, 255);
    // The time is now 20002. "c" and "d" were both drawn at 10001, so both are 10001 ms old.
    clock.Advance(10001);
    b.DrawString(32, 32, "e", white, nullptr, 255);
    EXPECT_EQ(b.GetCacheSize(), 1u) << "c and d are older than 10 s";
    clock.Advance(4999);
    // At 25001 this is 4999 ms after b's sweep at 20002, so "e" and "f" are both held.
    b.DrawString(32, 32, "f", white, nullptr, 255);
    EXPECT_EQ(b.GetCacheSize(), 2u);  // under 5 s since b's last sweep
    // a last swept 15000 ms ago: "y" and "z" go, the new string stays.
    a.DrawString(32, 32, "w", white, nullptr, 255);
    EXPECT_EQ(a.GetCacheSize(), 1u);
}

TEST_F(FontDrawTest, ClipCutsTheStringTextureAndIsUndoneAfterTheDraw) {
    REQUIRE_FONT();
    XFont font;
    Make(font);
    // A 40 x 20 stand-in for a string's texture: columns 0..24 red, 25..39 blue.
    stRenderString* entry = font.GetRenderString("clip");
    ASSERT_NE(entry, nullptr);
    std::vector<gltest::Rgba> px;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) px.push_back(x < 25 ? gltest::kRed : gltest::kBlue);
    // The lookup above made the entry without drawing. DrawString will find this same entry, so it
    // draws whatever texture is put into the sprite here.
    EngineSprite* sprite = entry->sprite.Get();
    sprite->setTexture(gltest::MakeTexture(40, 20, px));
    sprite->setTextureRect(engine::Rect(0, 0, 40, 20));

    // The clip's right edge of 50 is cut to the texture's 40. The 30 columns left start at 32 - 15
    // = 17 and end at 46; column 25, the first blue one, lands on 17 + 15 = 32.
    const XRect clip(10, 0, 50, 100);  // shows columns 10..39, all rows: 30 wide, centred on x 32
    font.DrawString(32, 32, "clip", WPixel(255, 255, 255), &clip, 255);
    EXPECT_PIXEL("first shown column", 17, 32, gltest::kRed);
    EXPECT_PIXEL("last red column", 31, 32, gltest::kRed);
    EXPECT_PIXEL("first blue column", 32, 32, gltest::kBlue);
    EXPECT_PIXEL("last shown column", 46, 32, gltest::kBlue);
    EXPECT_PIXEL("left of the cut", 16, 32, gltest::kBlack);
    EXPECT_PIXEL("right of the cut", 47, 32, gltest::kBlack);
    // The sprite is shared by later draws of the string, so a rect left clipped would cut those as
    // well.
    EXPECT_EQ(sprite->getTextureRect(), engine::Rect(0, 0, 40, 20));

    // A new frame and a new read are needed, or the probes below would still see the first draw.
    engine::Director::getInstance()->beginFrame();
    Reread();
    // The clip begins at column 45, beyond the 40 the texture has, so nothing is left to draw.
    const XRect beyond(45, 0, 60, 20);
    font.DrawString(32, 32, "clip", WPixel(255, 255, 255), &beyond, 255);
    for (int x = 0; x < kW; x += 4) EXPECT_PIXEL("nothing shown", x, 32, gltest::kBlack);
    EXPECT_EQ(sprite->getTextureRect(), engine::Rect(0, 0, 40, 20));
}

}  // namespace
