/*
 * Checks UTF-8 validation, truncation and stepping, and the conversions between UTF-8 strings and
 * the UTF-16 WString. The samples mix characters of one to four bytes, so byte offsets, character
 * counts and UTF-16 unit counts all differ. On invalid input the conversions keep what came before
 * the bad sequence and stop there, while the stepping functions report 0 or false and do not move
 * on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StringUtil.h"
#include "WString.h"

namespace {

// U+4E2D (3 bytes), U+00E9 (2 bytes), U+1F600 (4 bytes).
const std::string kZhong = "\xE4\xB8\xAD";
const std::string kEacute = "\xC3\xA9";
const std::string kGrin = "\xF0\x9F\x98\x80";

// Compares 16-bit units rather than characters, so a character outside the basic plane shows up as
// two entries.
std::vector<uint16_t> Units(const WString& w) {
    std::vector<uint16_t> u;
    for (size_t i = 0; i < w.GetSize(); ++i)
        u.push_back(w.GetChar(i));
    return u;
}

TEST(Utf8, ValidityFollowsRfc3629) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {kZhong + kEacute + kGrin, true},
        {"\xF4\x8F\xBF\xBF", true},            // U+10FFFF
        {"\xF4\x90\x80\x80", false},           // above U+10FFFF
        {"\xC0\x80", false},                   // overlong NUL
        {"\xE0\x80\xAF", false},               // overlong '/'
        {"\xED\xA0\x80", false},               // surrogate U+D800
        {"\xE4\xB8", false},                   // cut short
        {"\x80", false},                       // lone continuation
        {"\xFF", false},
        {std::string("a\0b", 3), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringUtil::IsValidUtf8String(c.bytes.data(), c.bytes.size()), c.valid)
            << testing::PrintToString(c.bytes);
        // The overload for string data must agree with the pointer and length form, also on the
        // text with a zero byte inside.
        EXPECT_EQ(StringUtil::IsValidUtf8String(XStringData(c.bytes)), c.valid);
    }
}

TEST(Utf8, TruncKeepsTheLongestWholeCharacterPrefix) {
    const std::string three = kZhong + kZhong + kZhong;
    struct Case {
        std::string text;
        size_t limit;
        std::string expected;
    };
    // Each sample character has three bytes. A limit of 7 would cut into the third one, so two
    // remain, 6 bytes in all.
    const Case cases[] = {
        {three, 7, kZhong + kZhong},
        {three, 6, kZhong + kZhong},
        {three, 2, ""},
        {three, 9, three},
        {three, 100, three},
        {"abcd\xFF" "efg", 10, "abcd"},  // stops at the invalid fifth byte
        {"ab" + kGrin, 5, "ab"},
        {"", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringUtil::Utf8StringTrunc(c.text, c.limit), c.expected)
            << testing::PrintToString(c.text) << " limit " << c.limit;
}

TEST(Utf8, CharacterStepping) {
    // The characters start at offsets 0, 1, 3 and 6, the invalid pair at 10, and the text ends at
    // 12. The offsets below rely on this.
    const std::string s = "a" + kEacute + kZhong + kGrin + "\xC0\x80";
    EXPECT_EQ(StringUtil::Utf8StringCharByteCount(s, 0), 1u);
    EXPECT_EQ(StringUtil::Utf8StringCharByteCount(s, 1), 2u);
    EXPECT_EQ(StringUtil::Utf8StringCharByteCount(s, 2), 0u);  // inside a character
    EXPECT_EQ(StringUtil::Utf8StringCharByteCount(s, 3), 3u);
    EXPECT_EQ(StringUtil::Utf8StringCharByteCount(s, 6), 4u);
    EXPECT_EQ(StringUtil::Utf8StringCharByteCount(s, 10), 0u);  // overlong
    EXPECT_EQ(StringUtil::Utf8StringCharByteCount(s, s.size()), 0u);
    EXPECT_EQ(StringUtil::Utf8StringCharByteCount("", 0), 0u);

    EXPECT_EQ(StringUtil::Utf8StringPreviousCharByteCount(s, 0), 0u);
    EXPECT_EQ(StringUtil::Utf8StringPreviousCharByteCount(s, 1), 1u);
    EXPECT_EQ(StringUtil::Utf8StringPreviousCharByteCount(s, 3), 2u);
    EXPECT_EQ(StringUtil::Utf8StringPreviousCharByteCount(s, 10), 4u);
    // Stepping back passes over continuation bytes, and here no lead byte is ever found. The walk
    // has to end at offset 0 without reading before the text.
    EXPECT_EQ(StringUtil::Utf8StringPreviousCharByteCount("\x80\x80", 2), 2u);  // stops at the start

    std::vector<uint32_t> codes;
    auto it = s.cbegin();
    uint32_t code = 0;
    // The call moves the iterator past each character it decodes: 1 + 2 + 3 + 4 bytes bring it to
    // 10.
    while (StringUtil::Utf8StringNextChar(it, s.cend(), code))
        codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<uint32_t>{'a', 0xE9, 0x4E2D, 0x1F600}));
    EXPECT_EQ(it - s.cbegin(), 10);  // left at the invalid sequence

    const char* p = s.data() + 3;
    EXPECT_EQ(StringUtil::Utf8StringGetNextCharLength(p, s.data() + s.size(), &code), 3u);
    EXPECT_EQ(code, 0x4E2Du);
    EXPECT_EQ(p, s.data() + 6);
    // The end lies one byte before the end of the four-byte character. A failed read leaves the
    // pointer where it was, and the code argument may be left out.
    const char* cut = kGrin.data();
    EXPECT_EQ(StringUtil::Utf8StringGetNextCharLength(cut, cut + 3), 0u);  // truncated at the end
    EXPECT_EQ(cut, kGrin.data());

    EXPECT_EQ(StringUtil::Utf8StringCharCount("a" + kEacute + kZhong + kGrin), 4u);
}

TEST(Utf16, ConversionsBothWays) {
    const WString w = StringUtil::Utf8ToUtf16("a" + kZhong + kGrin);
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00.
    EXPECT_EQ(Units(w), (std::vector<uint16_t>{'a', 0x4E2D, 0xD83D, 0xDE00}));
    // The final 0 is present in the data but not counted by GetSize.
    EXPECT_EQ(w.GetData()[w.GetSize()], 0);
    EXPECT_EQ(StringUtil::Utf16ToUtf8(w), "a" + kZhong + kGrin);

    // Conversion stops before the first invalid sequence.
    const std::string broken = "ab\xED\xA0\x80" "cd";
    EXPECT_EQ(Units(StringUtil::Utf8ToUtf16(broken)), (std::vector<uint16_t>{'a', 'b'}));
    // The length argument ends the conversion after one byte, although a valid 'b' follows.
    EXPECT_EQ(Units(StringUtil::Utf8ToUtf16(broken.data(), 1)), (std::vector<uint16_t>{'a'}));
    EXPECT_EQ(StringUtil::Utf8ToUtf16("").GetSize(), 0u);
    // A text ending in NUL already supplies the final 0.
    EXPECT_EQ(StringUtil::Utf8ToUtf16(std::string("ab\0", 3)).GetSize(), 2u);

    // A lone surrogate has no UTF-8 form: the text ends before it.
    const uint16_t lead[] = {'x', 0xD800, 'y', 0};
    // The lead surrogate above is followed by a letter and this trail surrogate has no lead before
    // it, so neither forms a pair.
    const uint16_t trail[] = {'x', 0xDC00, 0};
    EXPECT_EQ(WString(lead).ToUtf8String(), "x");
    EXPECT_EQ(WString(trail).ToUtf8String(), "x");

    EXPECT_EQ(StringUtil::Utf16CodeToUtf8String(0x4E2D), kZhong);
    // 0x14E2D keeps only its low 16 bits, 0x4E2D, and so gives the same text as the line above.
    EXPECT_EQ(StringUtil::Utf16CodeToUtf8String(0x14E2D), kZhong);  // cut to 16 bits
    EXPECT_EQ(StringUtil::Utf16CodeToUtf8String(0xD83D), "");
}

TEST(Utf16, WStringEditing) {
    WString w;
    EXPECT_EQ(w.GetSize(), 0u);
    // Reading a unit of an empty string gives 0.
    EXPECT_EQ(w.GetChar(0), 0);
    w.AppendChar('h');
    w.AppendChar(0x10041);  // cut to 16 bits
    EXPECT_EQ(Units(w), (std::vector<uint16_t>{'h', 0x0041}));
    EXPECT_EQ(w.GetData()[2], 0);

    const uint16_t units[] = {'o', 'k', 0};
    w.SetStringData(units);
    EXPECT_EQ(w.ToUtf8String(), "ok");
    // A null pointer empties the string; the "ok" from before must not remain.
    w.SetStringData(nullptr);
    EXPECT_EQ(w.GetSize(), 0u);
}

}  // namespace
