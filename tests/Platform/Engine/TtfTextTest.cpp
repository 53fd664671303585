// Text widths by byte prefix and the pixels of text textures, with a free CJK font.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <string>
#include <vector>

#include "Engine/Sprite.h"
#include "Engine/Texture.h"
#include "Engine/TtfText.h"
#include "Platform/GlTestSupport.h"

using namespace engine;

namespace {

// Checks text measuring against itself and against drawn pixels. The width tests cut each string
// at byte positions and compare the answers: prefixes against whole characters, the one-pass
// function against separate calls, runs against single characters. The texture tests then use
// those widths to predict the size of a text texture and where its ink may lie. Most tests start
// with REQUIRE_FONT, so a machine without the font skips them. Only the texture tests need a GL
// context, and the startup font setting is shared state that its test puts back.
const char kFont[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Only asks whether the path exists. A file that is there but does not load makes the tests fail
// instead of skip.
bool HaveFont() {
    struct stat st;
    return stat(kFont, &st) == 0;
}

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the helper and let the test run on.
#define REQUIRE_FONT() \
    if (!HaveFont()) GTEST_SKIP() << "font not installed: " << kFont

// Passes the byte count beside data(), so a text with a zero byte inside reaches the measuring
// code at its full length.
int Width(const std::string& s, size_t n, float size = 20) { return MeasureTextWidth(s.data(), n, kFont, size); }

// Byte offsets where a character starts, and the end.
std::vector<size_t> Boundaries(const std::string& s) {
    // UTF-8 continuation bytes have the form 10xxxxxx, and all other bytes count as a start. For
    // "a", a four-byte emoji and "b" the result is 0, 1, 5, 6. An empty string gives the single
    // entry 0.
    std::vector<size_t> b;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) b.push_back(i);
    b.push_back(s.size());
    return b;
}

TEST(TtfTextWidth, PrefixesMeasureWhatTheirWholeCharactersMeasure) {
    REQUIRE_FONT();
    // The last text splits its literal before "b" because a hex escape takes as many hex digits as
    // follow it, and b is one.
    for (const std::string& text : {std::string("Hello, World"), std::string("AVAWAY To"),
                                   std::string("\xe4\xbd\xa0\xe5\xa5\xbd world \xe4\xb8\xad\xe6\x96\x87"),
                                   std::string("a\xf0\x9f\x98\x80" "b")}) {
        SCOPED_TRACE(text);
        const std::vector<size_t> starts = Boundaries(text);
        int previous = 0;
        // Starts at 1 because starts[0] is the empty prefix, whose width is the initial previous
        // of 0. With starts 0, 1, 5, 6 and k = 2, the cuts at 2, 3 and 4 must still measure as the
        // one-byte prefix, and only the cut at 5 adds the emoji.
        for (size_t k = 1; k < starts.size(); ++k) {
            const int w = Width(text, starts[k]);
            EXPECT_GT(w, 0);
            // Inside a multi-byte character the width stays at the character's start.
            for (size_t n = starts[k - 1] + 1; n < starts[k]; ++n) EXPECT_EQ(Width(text, n), previous) << n;
            // Updated only after the inner loop, which compares against the width before this
            // character.
            previous = w;
        }
        // Measuring again answers the same (cached advances change nothing).
        EXPECT_EQ(Width(text, text.size()), previous);
        // A bound past the end stops at the terminating zero.
        EXPECT_EQ(MeasureTextWidth(text.c_str(), text.size() + 5, kFont, 20), previous);
    }
}

// Compares two routes to the same numbers over 60 generated texts: one call that fills a width for
// every prefix, and one separate measurement for each prefix. Pieces are joined without regard to
// character borders, so a cut character can be followed by bytes that do not continue it.
TEST(TtfTextWidth, PrefixWidthsInOnePassEqualEachPrefixMeasured) {
    REQUIRE_FONT();
    // Valid and invalid UTF-8, cut characters, control bytes, kerning pairs, a zero byte.
    const char* const pieces[] = {"A",  "V",  "To", " ",    "\xe4\xbd\xa0", "\xe4\xbd", "\xf0\x9f\x98\x80", "\xff",
                                  "\x80", "\t", "\x7f", "\xc0\xaf", "\xed\xa0\x80", "e\xcc\x81"};
    // A fixed seed gives the same texts on every run, so a failing trace number can be reproduced.
    // The arithmetic is unsigned and wraps by definition.
    uint32_t r = 7;
    for (int c = 0; c < 60; ++c) {
        std::string text;
        const int n = 1 + c % 23;
        for (int k = 0; k < n; ++k) {
            // The index comes from the upper half because the low bits of such a generator repeat
            // after short periods. From r = 7 the first step gives 3429651764, whose upper half is
            // 52332; modulo the 14 pieces that is 0, so the first text is "A".
            r = r * 1103515245u + 12345u;
            text += pieces[(r >> 16) % (sizeof pieces / sizeof *pieces)];
        }
        // Nine of the 60 texts (c = 3, 10, up to 59) get a zero byte at half their byte length,
        // which may fall inside a multi-byte character.
        if (c % 7 == 3) text.insert(text.size() / 2, 1, '\0');
        SCOPED_TRACE(c);
        const float size = c % 2 ? 20 : 13.5f;
        // One slot more than there are bytes, because both the empty prefix and the whole text
        // have a width. The -1 shows up any slot the call leaves unwritten.
        std::vector<int> widths(text.size() + 1, -1);
        const int whole = MeasureTextPrefixWidths(text.data(), text.size(), kFont, size, widths.data());
        EXPECT_EQ(whole, Width(text, text.size(), size));
        // Stops at the first wrong prefix, since one wrong advance would shift all later widths
        // too.
        for (size_t k = 0; k <= text.size(); ++k) ASSERT_EQ(widths[k], Width(text, k, size)) << "prefix " << k;
    }
    // A font that does not load measures nothing.
    std::vector<int> widths(4, -1);
    EXPECT_EQ(0, MeasureTextPrefixWidths("abc", 3, "/no/such.ttf", 20, widths.data()));
    // The failing call must still overwrite all four slots, so a caller never reads stale values.
    EXPECT_EQ(std::vector<int>(4, 0), widths);
}

// A TrueType font of one square glyph whose metrics ask for enormous sizes: 16 units to
// the em, glyphs 65535 units wide, lines 60000 units high (written from the format's tables).
const unsigned char kHugeMetricsFont[] = {
    0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x40, 0x00, 0x03, 0x00, 0x30, 0x63, 0x6d, 0x61, 0x70,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7c, 0x00, 0x00, 0x00, 0x2c, 0x67, 0x6c, 0x79, 0x66,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xa8, 0x00, 0x00, 0x00, 0x24, 0x68, 0x65, 0x61, 0x64,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xcc, 0x00, 0x00, 0x00, 0x36, 0x68, 0x68, 0x65, 0x61,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x04, 0x00, 0x00, 0x00, 0x24, 0x68, 0x6d, 0x74, 0x78,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x28, 0x00, 0x00, 0x00, 0x08, 0x6c, 0x6f, 0x63, 0x61,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x30, 0x00, 0x00, 0x00, 0x06, 0x6d, 0x61, 0x78, 0x70,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x38, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0c, 0x00, 0x04, 0x00, 0x20, 0x00, 0x00, 0x00, 0x04,
    0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x7a, 0xff, 0xff, 0x00, 0x00, 0x00, 0x41, 0xff, 0xff,
    0xff, 0xc0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0xf4,
    0x02, 0xbc, 0x00, 0x03, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x01, 0xf4, 0x00, 0x00,
    0xfe, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x02, 0xbc, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5f, 0x0f, 0x3c, 0xf5, 0x00, 0x00, 0x00, 0x10,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x01, 0xf4, 0x02, 0xbc, 0x00, 0x00, 0x00, 0x08, 0x00, 0x02, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x75, 0x30, 0x8a, 0xd0, 0x00, 0x00, 0xff, 0xff,
    0x00, 0x00, 0x00, 0x00, 0x01, 0xf4, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xff, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x04,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

TEST(TtfTextTexture, AFontAskingForAHugeTextureIsRefusedBeforeAllocating) {
    // The process id keeps test programs running at the same time from writing to each other's
    // font file.
    const std::string path = gltest::TempPath("huge-metrics-" + std::to_string(getpid()) + ".ttf");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(sizeof kHugeMetricsFont, std::fwrite(kHugeMetricsFont, 1, sizeof kHugeMetricsFont, f));
    std::fclose(f);
    std::string reason;
    if (!gltest::SharedContext(&reason)) GTEST_SKIP() << "no EGL display: " << reason;
    gltest::SharedContext(&reason)->MakeCurrent();
    AutoreleaseScope scope;
    // Measured as it is: about 65535 / 16 * 20 pixels a glyph.
    EXPECT_GT(MeasureTextWidth("AAb", 3, path, 20), 3 * 81000);
    // 60000 units at 16 to the em and size 20 come to about 75000 pixels a line, so the height
    // alone is far over the bound.
    EXPECT_GT(TextLineHeight(path, 20), 16384);
    EXPECT_EQ(nullptr, CreateTextTexture("AAb", path, 20));
    // At a size where the text fits the budget it is drawn.
    Texture* small = CreateTextTexture("A", path, 1);
    ASSERT_NE(nullptr, small);
    // At size 1 the glyph is 65535 / 16, about 4095.94 pixels wide, so rounding either way stays
    // within the tolerance.
    EXPECT_NEAR(4096, small->pixelsWide(), 1);
    ReleaseFontFaces();
    std::remove(path.c_str());
}

// The exact multiples hold only if a glyph's advance does not depend on its place in the run: a
// fraction of a pixel carried along and rounded at the end could break them.
TEST(TtfTextWidth, WidthIsTheSumOfAdvancesAndGrowsWithTheSize) {
    REQUIRE_FONT();
    // Equal characters advance equally, so a run measures a multiple of one.
    EXPECT_EQ(Width("mmmm", 4), 4 * Width("m", 1));
    // One character three times at three bytes each, so 9 bytes are the run and 3 bytes the single
    // character.
    const std::string cjk = "\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad";
    EXPECT_EQ(Width(cjk, 9), 3 * Width(cjk, 3));
    // A CJK character at 20 pixels is about 20 pixels wide.
    EXPECT_NEAR(Width(cjk, 3), 20, 2);
    EXPECT_GT(Width("Hello", 5, 40), Width("Hello", 5, 20));
}

TEST(TtfTextWidth, NothingToMeasureAnswersZero) {
    // Without the font every case would answer zero for that reason alone, and the other causes
    // would go untested.
    REQUIRE_FONT();
    struct Case {
        const char* name;
        const char* text;
        // The null text comes with a count of 5, so the zero has to come from the null pointer and
        // not from an empty range.
        size_t bytes;
        std::string font;
        float size;
    } cases[] = {
        {"null text", nullptr, 5, kFont, 20},
        {"no bytes", "abc", 0, kFont, 20},
        {"missing font file", "abc", 3, "/no/such/font.ttf", 20},
        {"not a font", "abc", 3, "/etc/hostname", 20},
        {"size below one", "abc", 3, kFont, 0.5f},
        {"control characters", "\t\n\r", 3, kFont, 20},
        {"invalid UTF-8", "\xff\xfe\xc0\x80", 4, kFont, 20},
        {"cut-off character", "\xe4\xb8", 2, kFont, 20},
    };
    for (const Case& c : cases) EXPECT_EQ(MeasureTextWidth(c.text, c.bytes, c.font, c.size), 0) << c.name;
    EXPECT_EQ(TextLineHeight("/no/such/font.ttf", 20), 0);
    // Bytes that add nothing do not disturb their neighbours.
    EXPECT_EQ(Width("a\xff" "b", 3), Width("ab", 2));
}

TEST(TtfTextSetting, StartupFontDefaultsToTheShippedFileAndCanBeChanged) {
    EXPECT_EQ(GetStartupFontFile(), "StartupRes/Hiragino Sans GB W6.ttf");
    SetStartupFontFile(kFont);
    EXPECT_EQ(GetStartupFontFile(), kFont);
    // Puts the default back, because the setting outlives this test and the first check relies on
    // finding it unchanged.
    SetStartupFontFile("StartupRes/Hiragino Sans GB W6.ttf");
}

// A suite of its own, since GoogleTest does not allow TEST and TEST_F in one suite. The base
// fixture supplies the context, the autorelease scope and the frame.
class TtfTextDraw : public gltest::GlTest {};

TEST_F(TtfTextDraw, TextureIsTheMeasuredBoxWithInkOnlyWhereGlyphsAre) {
    REQUIRE_FONT();
    EXPECT_EQ(CreateTextTexture("", kFont, 20), nullptr);
    EXPECT_EQ(CreateTextTexture("abc", "/no/such/font.ttf", 20), nullptr);

    // "I", four spaces, a CJK character: ink in the first and last stretch only.
    const std::string text = "I    \xe4\xb8\xad";
    Texture* t = CreateTextTexture(text, kFont, 20);
    ASSERT_NE(t, nullptr);
    const int w = Width(text, text.size());
    EXPECT_EQ(t->pixelsWide(), w);
    EXPECT_EQ(t->pixelsHigh(), TextLineHeight(kFont, 20));
    EXPECT_TRUE(t->hasPremultipliedAlpha());

    // Frame and design size are equal, so one design unit is one pixel. With the anchor and
    // position at the origin, texture column x lands on frame column x.
    UseFrame(64, 64, 64, 64);
    Sprite* s = Sprite::createWithTexture(t);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(0, 0);
    s->visit();
    // Counts bright pixels in columns x0 up to but not including x1. The threshold of 128 leaves
    // out faint antialiased edges, and At answers -1 outside the frame, which counts as no ink. At
    // keeps the first read-back of the frame, so the sprite must be drawn before this is called.
    auto inkIn = [&](int x0, int x1) {
        int ink = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < t->pixelsHigh(); ++y) {
                const gltest::Rgba p = At(x, y);
                if (p.r > 128 && p.g > 128 && p.b > 128) ++ink;
            }
        return ink;
    };
    const int afterI = Width(text, 1), beforeCjk = Width(text, 5);
    EXPECT_GT(inkIn(0, afterI), 0) << "the I";
    // One column is left out at each end, as antialiasing may spill past a glyph's advance.
    EXPECT_EQ(inkIn(afterI + 1, beforeCjk - 1), 0) << "the spaces";
    EXPECT_GT(inkIn(beforeCjk, w), 20) << "the CJK character";
    EXPECT_EQ(inkIn(w, 64), 0) << "right of the text";
}

}  // namespace
