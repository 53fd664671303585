/*
 * Pins down the exact results of the StringUtil helpers for trimming, case mapping, comparing,
 * matching, splitting, replacing, paths, numbers and encoding. Most tests are tables of input and
 * expected output, so a new edge case is usually one more row. Many helpers that sound alike
 * differ on empty input, trailing slashes or missing separators, and those differences are what
 * the rows hold on to. The functions are static and the tests share no state, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StringUtil.h"

namespace {

using Parts = std::vector<std::string>;

TEST(StringUtil, TrimRemovesOnlyItsWhitespaceSet) {
    struct Case {
        const char* in;
        bool left, right;
        const char* out;
    };
    // Only space, tab, carriage return and line feed are removed. Form feed and vertical tab stay,
    // so the standard isspace set would be too wide.
    const Case cases[] = {
        {" \t a b \r\n", true, true, "a b"},
        {" \t a b \r\n", true, false, "a b \r\n"},
        {" \t a b \r\n", false, true, " \t a b"},
        {" \r\n\t ", true, true, ""},
        {"\fa\v", true, true, "\fa\v"},
        {"", true, true, ""},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        StringUtil::trim(s, c.left, c.right);
        EXPECT_EQ(s, c.out) << '"' << c.in << '"';
    }
}

TEST(StringUtil, CaseMappingTouchesAsciiLettersOnly) {
    // The bytes C3 84 and C3 A4 must come through both mappings unchanged, or the UTF-8 text would
    // break.
    std::string s = "Az09_\xC3\x84\xC3\xA4";  // two non-ASCII letters in UTF-8
    StringUtil::toLowerCase(s);
    EXPECT_EQ(s, "az09_\xC3\x84\xC3\xA4");
    StringUtil::toUpperCase(s);
    EXPECT_EQ(s, "AZ09_\xC3\x84\xC3\xA4");
    const std::string c = "mIx";
    // The const overload returns a new string and leaves its argument alone, unlike the in-place
    // form above.
    EXPECT_EQ(StringUtil::toUpperCase(c), "MIX");
    EXPECT_EQ(c, "mIx");
}

TEST(StringUtil, PrefixAndSuffixTests) {
    EXPECT_TRUE(StringUtil::startsWith("Data/Map", "data", true));
    EXPECT_FALSE(StringUtil::startsWith("Data/Map", "data", false));
    EXPECT_FALSE(StringUtil::startsWith("data/map", "DATA", true));  // the pattern is never lowered
    // An empty pattern never matches in startsWith and endsWith, while the offset form StartsWith
    // below accepts an empty prefix.
    EXPECT_FALSE(StringUtil::startsWith("abc", "", true));
    EXPECT_FALSE(StringUtil::startsWith("ab", "abc", true));
    EXPECT_TRUE(StringUtil::endsWith("Shot.PNG", ".png", true));
    EXPECT_FALSE(StringUtil::endsWith("Shot.PNG", ".png", false));
    EXPECT_FALSE(StringUtil::endsWith("png", "", true));

    EXPECT_TRUE(StringUtil::StartsWith("xxHello", 2, "hELLO"));
    // From offset 2 only four bytes are left, fewer than the five of the prefix.
    EXPECT_FALSE(StringUtil::StartsWith("xxHell", 2, "hello"));
    EXPECT_TRUE(StringUtil::StartsWith("abc", 1, ""));
    // Offset 4 lies beyond the three bytes of the text, so even an empty prefix fails.
    EXPECT_FALSE(StringUtil::StartsWith("abc", 4, ""));
}

TEST(StringUtil, CaseInsensitiveComparisons) {
    EXPECT_TRUE(StringUtil::EqualIC("Hello", "hELLO"));
    EXPECT_FALSE(StringUtil::EqualIC("Hello", "Hello!"));
    // Only the shorter length is compared: the first three bytes, ignoring case. With an empty
    // text nothing is left to compare, and that counts as different.
    EXPECT_TRUE(StringUtil::EqualStringByMinLength("abcdef", "ABC"));
    EXPECT_FALSE(StringUtil::EqualStringByMinLength("abd", "ABC"));
    EXPECT_FALSE(StringUtil::EqualStringByMinLength("", ""));
    EXPECT_TRUE(StringUtil::CompareStringByPronunciation("B", "a"));  // byte order
    // Bytes compare as unsigned: C3 is above 'a' (61). As a signed char it would be negative and
    // sort first.
    EXPECT_FALSE(StringUtil::CompareStringByPronunciation("\xC3", "a"));

    // Only the parts at the given index are compared: index 1 gives "Bc" and "bC", index 0 gives
    // "a" and "x". An index past the last part or below zero is no match.
    EXPECT_TRUE(StringUtil::IsStringMatch("a::Bc::d", "x::bC::y", "::", 1));
    EXPECT_FALSE(StringUtil::IsStringMatch("a::Bc::d", "x::bC::y", "::", 0));
    EXPECT_FALSE(StringUtil::IsStringMatch("a::b", "a::b", "::", 2));
    EXPECT_FALSE(StringUtil::IsStringMatch("a", "a", "::", 0));  // no separator: no parts
    EXPECT_FALSE(StringUtil::IsStringMatch("a::b", "a::b", "::", -1));
}

TEST(StringUtil, WildcardMatch) {
    struct Case {
        const char* text;
        const char* pattern;
        bool caseSensitive;
        bool expected;
    };
    // A '*' has to take at least one byte: "a*" fits "ab", but "ab*" does not, nor does "*" fit an
    // empty text. In "abcbd" against "a*bd" the first 'b' is followed by 'c', so the match has to
    // move on and let '*' take "bc".
    const Case cases[] = {
        {"Hello.png", "*.PNG", false, true},
        {"Hello.png", "*.PNG", true, false},
        {"abcbd", "a*bd", true, true},
        {"ab", "a*", true, true},
        {"ab", "ab*", true, false},
        {"ab", "ab", true, true},
        {"ab", "abc", true, false},
        {"abc", "a?c", true, false},  // '?' is an ordinary byte
        {"a?c", "a?c", true, true},
        {"", "", true, true},
        {"", "*", true, false},
        {"x/y/z.txt", "x/*/z.*", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringUtil::match(c.text, c.pattern, c.caseSensitive), c.expected)
            << c.text << " ~ " << c.pattern;
}

TEST(StringUtil, SplitAtDelimiterRuns) {
    struct Case {
        const char* text;
        const char* delims;
        unsigned maxSplits;
        Parts expected;
    };
    // Each byte of delims separates by itself, and a run of them counts as one, so no empty parts
    // arise between them. An empty text still gives one empty part, but ",,," gives none. A
    // maxSplits of 0 means no limit; 2 on "a b c d" cuts twice and keeps "c d" whole.
    const Case cases[] = {
        {"a,,b,", ",", 0, {"a", "b"}},
        {"", ",", 0, {""}},
        {",,,", ",", 0, {}},
        {",a", ",", 0, {"a"}},
        {"a b c d", " ", 2, {"a", "b", "c d"}},
        {"a b\tc", " \t", 0, {"a", "b", "c"}},
        {"a/b\\c", "/\\", 1, {"a", "b\\c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringUtil::split(c.text, c.delims, c.maxSplits), c.expected) << '"' << c.text << '"';
}

TEST(StringUtil, SplitWithWholeSeparator) {
    // Unlike split, this form keeps empty parts at the start and the end.
    EXPECT_EQ(StringUtil::split_with_string("a--b--", "--"), (Parts{"a", "b", ""}));
    EXPECT_EQ(StringUtil::split_with_string("--a", "--"), (Parts{"", "a"}));
    // The search takes the leftmost "--", so the third dash belongs to the next part.
    EXPECT_EQ(StringUtil::split_with_string("a---b", "--"), (Parts{"a", "-b"}));
    // Without a separator the result is empty, not a list with the whole text. Callers that want
    // the text back must handle this themselves.
    EXPECT_EQ(StringUtil::split_with_string("ab", "--"), Parts{});
}

TEST(StringUtil, ReplaceForms) {
    std::string s = "a\\b\\c";
    StringUtil::Replace(s, '\\', '/');
    EXPECT_EQ(s, "a/b/c");

    char buf[] = "x.y.z";
    StringUtil::Replace(buf, '.', '_');
    EXPECT_STREQ(buf, "x_y_z");

    std::string t = "aaa";
    // Three letters become six. Searching the inserted text again would never come to an end.
    StringUtil::Replace(t, "a", "aa");  // inserted text is not searched again
    EXPECT_EQ(t, "aaaaaa");
    std::string u = "abab-ab";
    StringUtil::Replace(u, "ab", "");
    EXPECT_EQ(u, "-");

    std::string p = "assets/ui/a.png";
    StringUtil::ReplacePrefix(p, "assets/", "/data/");
    EXPECT_EQ(p, "/data/ui/a.png");
    // The text now starts with "/data/", so the prefix is not found and nothing changes.
    StringUtil::ReplacePrefix(p, "assets/", "x");
    EXPECT_EQ(p, "/data/ui/a.png");
}

TEST(StringUtil, PathExtractors) {
    using Fn = std::string (*)(const std::string&);
    struct Case {
        const char* name;
        Fn fn;
        const char* in;
        const char* out;
    };
    // ExtractPathLastName gives "" after a trailing slash, while ExtractFileName steps over it and
    // gives "sub". ExtractFileExtName returns the whole name when there is no dot.
    // ExtractLastDirName takes a last part with a dot for a file and returns the folder before it,
    // but takes one without a dot for the folder itself.
    const Case cases[] = {
        {"standardiseDir", StringUtil::standardiseDir, "a\\b", "a/b/"},
        {"standardiseDir", StringUtil::standardiseDir, "a/b/", "a/b/"},
        {"standardiseDir", StringUtil::standardiseDir, "", ""},
        {"ExtractPathLastName", StringUtil::ExtractPathLastName, "a\\b/c.png", "c.png"},
        {"ExtractPathLastName", StringUtil::ExtractPathLastName, "a/b/", ""},
        {"ExtractPathLastName", StringUtil::ExtractPathLastName, "name", "name"},
        {"ExtractDirName", StringUtil::ExtractDirName, "a/b\\c", "a/b"},
        {"ExtractDirName", StringUtil::ExtractDirName, "name", ""},
        {"ExtractFileName", StringUtil::ExtractFileName, "dir/sub/", "sub"},
        {"ExtractFileName", StringUtil::ExtractFileName, "d\\f.txt", "f.txt"},
        {"ExtractFileName", StringUtil::ExtractFileName, "f.txt", "f.txt"},
        {"ExtractFileBaseName", StringUtil::ExtractFileBaseName, "d/a.b.png", "a.b"},
        {"ExtractFileBaseName", StringUtil::ExtractFileBaseName, "d.x/readme", "readme"},
        {"ExtractFileExtName", StringUtil::ExtractFileExtName, "d/a.b.zip", "zip"},
        {"ExtractFileExtName", StringUtil::ExtractFileExtName, "dir/readme", "readme"},
        {"ExtractLastDirName", StringUtil::ExtractLastDirName, "a/b/c.png", "b"},
        {"ExtractLastDirName", StringUtil::ExtractLastDirName, "a/b/c", "c"},
        {"ExtractLastDirName", StringUtil::ExtractLastDirName, "a\\mask\\", "mask"},
        {"ExtractLastDirName", StringUtil::ExtractLastDirName, "c.png", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fn(c.in), c.out) << c.name << "(\"" << c.in << "\")";
}

TEST(StringUtil, SplitFileNames) {
    std::string name, dir, base, ext;
    StringUtil::splitFilename("a\\b/c.png", name, dir);
    EXPECT_EQ(name, "c.png");
    EXPECT_EQ(dir, "a/b/");
    // dir still holds "a/b/" from the call before, so a name without a folder must clear it.
    StringUtil::splitFilename("c.png", name, dir);
    EXPECT_EQ(name, "c.png");
    EXPECT_EQ(dir, "");

    // The cut is at the last dot, so "a.tar.gz" keeps "a.tar" as its base.
    StringUtil::splitBaseFilename("a.tar.gz", base, ext);
    EXPECT_EQ(base, "a.tar");
    EXPECT_EQ(ext, "gz");
    // Without a dot the extension comes back empty, where ExtractFileExtName would return the
    // whole name.
    StringUtil::splitBaseFilename("noext", base, ext);
    EXPECT_EQ(base, "noext");
    EXPECT_EQ(ext, "");

    // The folder is split off first, so the dot in "y.z" plays no part in finding the extension.
    StringUtil::splitFullFilename("x\\y.z/f.png", base, ext, dir);
    EXPECT_EQ(base, "f");
    EXPECT_EQ(ext, "png");
    EXPECT_EQ(dir, "x/y.z/");
}

TEST(StringUtil, ChangeAndRemoveExtension) {
    struct Case {
        const char* path;
        const char* ext;
        const char* out;
    };
    // Spaces around the new extension are trimmed and a single leading dot is not doubled, so
    // "png" and " .png " give the same ending. An empty extension removes the old one with its
    // dot. Backslashes in the path stay as they are.
    const Case cases[] = {
        {"Data/UI/a.png", "etf", "Data/UI/a.etf"},
        {"Data\\Forms\\Login", "scp", "Data\\Forms\\Login.scp"},
        {"x.jpg", "", "x"},
        {"x.jpg", " .png ", "x.png"},
        {"x.jpg", "..png", "x..png"},
        // a dot in a folder name is not an extension
        {"a.b/c", " .png ", "a.b/c.png"},
        {"v1.2\\img", "png", "v1.2\\img.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringUtil::ChangeFileExtension(c.path, c.ext), c.out) << c.path << " + " << c.ext;

    std::string s = "path/part.png";
    // The return value is the position of the removed dot: "path/part" has 9 bytes. Without an
    // extension it is -1 and the text is untouched.
    EXPECT_EQ(StringUtil::RemoveFileExtension(s), 9);
    EXPECT_EQ(s, "path/part");
    std::string n = "noext";
    EXPECT_EQ(StringUtil::RemoveFileExtension(n), -1);
    EXPECT_EQ(n, "noext");
}

TEST(StringUtil, NumberConversions) {
    // Reading is lenient: leading spaces are skipped, the number ends at the first other
    // character, and text without a number gives 0.
    EXPECT_EQ(StringUtil::ToInt(std::string("  -42xyz")), -42);
    EXPECT_EQ(StringUtil::ToInt("+7"), 7);
    EXPECT_EQ(StringUtil::ToInt("x1"), 0);
    EXPECT_EQ(StringUtil::ToInt(static_cast<const char*>(nullptr)), 0);
    EXPECT_FLOAT_EQ(StringUtil::ToFloat("2.5e1z"), 25.0f);

    EXPECT_EQ(StringUtil::ToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StringUtil::ToInt64("123"), 123);
    // ToInt64 is strict where ToInt is lenient: the whole text must be a number in range, and the
    // caller gets an exception instead of 0. The fourth text is one above the largest value.
    for (const char* bad : {"", "12a", " 1", "9223372036854775808", "1.0"})
        EXPECT_THROW(StringUtil::ToInt64(bad), boost::bad_lexical_cast) << bad;

    EXPECT_EQ(StringUtil::ToString(INT32_MIN), "-2147483648");
    EXPECT_EQ(StringUtil::ToStringInt64(-5000000000LL), "-5000000000");

    struct FloatCase {
        float in;
        const char* out;
    };
    // Nine significant digits are enough to read the same float back, which is why 0.1f shows its
    // rounding. Trailing zeros are dropped, and the sign is kept even for zero and NaN.
    const FloatCase floats[] = {
        {0.1f, "0.100000001"},
        {1.0f, "1"},
        {1e20f, "1.00000002e+20"},
        {-0.0f, "-0"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {-std::numeric_limits<float>::quiet_NaN(), "-nan"},
    };
    for (const FloatCase& c : floats)
        EXPECT_EQ(StringUtil::ToStringFloat(c.in), c.out);
}

TEST(StringUtil, HexAndUrlEncoding) {
    EXPECT_EQ(StringUtil::ToHexChar(9), '9');
    EXPECT_EQ(StringUtil::ToHexChar(15), 'F');
    // Each byte gives two digits, so 00 and 0A keep their leading zero.
    const unsigned char bytes[] = {0x00, 0x0A, 0xF0, 0xFF};
    EXPECT_EQ(StringUtil::ToHexString(bytes, sizeof(bytes)), "000AF0FF");
    EXPECT_EQ(StringUtil::ToHexString(bytes, 0), "");
    // Space, slash, '?' and '&' pass unchanged, so this does not escape a single query value. Only
    // the three bytes of the non-ASCII character become percent escapes.
    EXPECT_EQ(StringUtil::EncodeUTF8Url("a b/?&\xE4\xB8\xAD"), "a b/?&%E4%B8%AD");
}

}  // namespace
