/*
 * Checks printf-style formatting through StringUtil::FormatString, from argument types to broken
 * formats and language keys. A format that cannot be applied yields empty text and one line at
 * level 30 in the trace, so the fixture keeps a recording trace alive and the tests read both
 * results. A format starting with a back-quote is first replaced by the text that a registered
 * lookup function returns. That lookup is shared static state, which is why the fixture clears it
 * after each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"
#include "StringUtil.h"

namespace {

// Lives until the process ends, since LookupForTest hands out references into it.
const std::map<std::string, std::string>& Texts() {
    static const std::map<std::string, std::string> texts = {
        {"greet", "hello %s"},
        {"count", "%d of %d"},
    };
    return texts;
}

// Answers like the language table: exact keys, a closing back-quote dropped.
const std::string& LookupForTest(const std::string& key) {
    std::string k = key;
    if (!k.empty() && k.back() == '`')
        k.pop_back();
    // The result is a reference, so a missing key has to answer with a lasting empty string, not a
    // temporary.
    auto it = Texts().find(k);
    return it == Texts().end() ? StringUtil::BLANK : it->second;
}

class FormatStringTest : public testing::Test {
protected:
    // BackQuoteFormatsAreLanguageKeys begins by expecting no table, and would fail if a lookup
    // stayed registered.
    void TearDown() override { StringUtil::SetLanguageTextLookup(nullptr); }
    RecordingTrace trace;  // published as g_pTrace while it lives
};

TEST_F(FormatStringTest, AppliesArgumentsByType) {
    // Streaming an unsigned char would print a character; "%d" must give the number 200.
    const unsigned char byte = 200;
    const char ch = 'A';
    char name[] = "bob";
    const short s = -3;
    const unsigned char b1 = 1, b2 = 2, b3 = 3, b4 = 4, b5 = 5;
    EXPECT_EQ(StringUtil::FormatString("%d", byte), "200");
    EXPECT_EQ(StringUtil::FormatString("%c", ch), "A");
    EXPECT_EQ(StringUtil::FormatString("%s!", static_cast<char*>(name)), "bob!");
    EXPECT_EQ(StringUtil::FormatString("%d.%d.%d.%d.%d.%d", s, b1, b2, b3, b4, b5), "-3.1.2.3.4.5");
    EXPECT_EQ(StringUtil::FormatString("%d%d%d%d%d%d", 1, 2, 3, 4, 5, 6), "123456");
    EXPECT_EQ(StringUtil::FormatString("%s=%s", std::string("k"), "v"), "k=v");
    EXPECT_EQ(StringUtil::FormatString("%lu", 4000000000UL), "4000000000");
    // The literal is split because a hex escape takes as many hex digits as follow: "\xAD7" would
    // be read as one escape.
    EXPECT_EQ(StringUtil::FormatString("\xE4\xB8\xAD%d", 7), "\xE4\xB8\xAD" "7");
    // Here "%%" is a literal percent sign and the T after it plain text, not the tab directive
    // that the next check uses.
    EXPECT_EQ(StringUtil::FormatString("HIT%d 100%%T%s", 5, "x"), "HIT5 100%Tx");
    EXPECT_NE(StringUtil::FormatString("%d%T-|", 5), "");  // a tab fill other than '%' is fine
    EXPECT_EQ(StringUtil::FormatString("%2%-%1%", 1, 2), "2-1");
    // Two brackets and a field of 10 make 12.
    EXPECT_EQ(StringUtil::FormatString("[%-_10d]", 7).size(), 12u);  // the '0' of a width is no flag
    EXPECT_EQ(StringUtil::FormatString("%05d|%.3s", 42, "abcdef"), "00042|abc");
    EXPECT_TRUE(trace.Lines().empty());
}

TEST_F(FormatStringTest, BadFormatsGiveEmptyTextAndOneErrorLine) {
    struct Case {
        const char* format;
        std::string result;
    };
    // The elements are built in order, and each call traces its failure while the array is filled.
    // Trace line i therefore belongs to case i.
    const Case cases[] = {
        {"%d-%d", StringUtil::FormatString("%d-%d", 1)},         // fewer arguments
        {"%d", StringUtil::FormatString("%d", 1, 2)},            // more arguments
        {"%", StringUtil::FormatString("%", 1)},                 // malformed directive
        {"plain", StringUtil::FormatString("plain", "x")},       // no directive at all
        {"%T%%mcaM", StringUtil::FormatString("%T%%mcaM", 1, "x")},  // '%' as a tab fill
        {"%|T%|%d", StringUtil::FormatString("%|T%|%d", 1)},
        {"%1%%T%%x", StringUtil::FormatString("%1%%T%%x", 1)},
        {"%99999999999d", StringUtil::FormatString("%99999999999d", 1)},  // width beyond int
        {"%.99999999999f", StringUtil::FormatString("%.99999999999f", 1)},
        {"% 000000000012525036s", StringUtil::FormatString("% 000000000012525036s", 1)},  // a width for the stack
        {"%.4097f", StringUtil::FormatString("%.4097f", 1.5)},
        {"%-_05d", StringUtil::FormatString("%-_05d", 1)},  // conflicting flags
        {"%1$-_05d", StringUtil::FormatString("%1$-_05d", 1)},
        {"%0n%-5d", StringUtil::FormatString("%0n%-5d", 1)},
        {"%_ 6.0S", StringUtil::FormatString("%_ 6.0S", 1)},  // a length error inside boost::format
    };
    // Fatal on a mismatch, because the loop indexes the trace lines by case number.
    ASSERT_EQ(trace.Lines().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].result, "");
        // For "%d-%d" the line reads " %d-%d format fatal error!!", with one space before the
        // format.
        EXPECT_EQ(trace.Lines()[i], std::make_pair(30, " " + std::string(cases[i].format) + " format fatal error!!"));
    }
    // Together with "%.4097f" failing above, this puts the limit for widths and precisions at
    // 4096.
    EXPECT_EQ(StringUtil::FormatString("%4096d", 7).size(), 4096u) << "the widest width still formats";
}

TEST_F(FormatStringTest, NullAndNonUtf8Formats) {
    EXPECT_EQ(StringUtil::FormatString(nullptr, 1), "");
    EXPECT_TRUE(trace.Lines().empty());

    // The bytes C0 80 are an overlong form, so the text is refused before formatting and the trace
    // line has its own wording.
    EXPECT_EQ(StringUtil::FormatString("bad\xC0\x80%d", 1), "");
    ASSERT_EQ(trace.Lines().size(), 1u);
    EXPECT_EQ(trace.Lines()[0], std::make_pair(30, std::string("not utf8 string,skip!!!!bad\xC0\x80%d")));

    g_pTrace = nullptr;  // nothing traced, nothing raised
    EXPECT_EQ(StringUtil::FormatString("%d %d", 1), "");
}

TEST_F(FormatStringTest, BackQuoteFormatsAreLanguageKeys) {
    // No language table yet: every key is missing, so the empty format fails.
    EXPECT_EQ(StringUtil::FormatString("`greet", "x"), "");
    ASSERT_EQ(trace.Lines().size(), 1u);
    // Two spaces: the one before the format and the one after it, with the empty format between
    // them.
    EXPECT_EQ(trace.Lines()[0].second, "  format fatal error!!");

    StringUtil::SetLanguageTextLookup(LookupForTest);
    EXPECT_EQ(StringUtil::FormatString("`greet", "ann"), "hello ann");
    EXPECT_EQ(StringUtil::FormatString("`greet`", "ann"), "hello ann");
    // The looked-up text "%d of %d" wants two arguments and gets one. With the missing key above,
    // that makes two trace lines.
    EXPECT_EQ(StringUtil::FormatString("`count", 1), "");
    ASSERT_EQ(trace.Lines().size(), 2u);
    EXPECT_EQ(trace.Lines()[1].second, " %d of %d format fatal error!!");  // the looked-up text
}

}  // namespace
