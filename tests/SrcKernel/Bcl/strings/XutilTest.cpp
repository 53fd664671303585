/*
 * Checks small C-style helpers: number to text in a chosen base, readable sizes and speeds,
 * comparisons that ignore ASCII case, and bounded copies. Callers of the copies supply the buffer,
 * so what matters most is how much is written and whether a final 0 follows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Xutil.h"

namespace {

TEST(Xutil, ItoaInEveryBase) {
    struct Case {
        int32_t value;
        int base;
        const char* out;
    };
    // Bases 1 and 37 lie outside the accepted range and give empty text. INT32_MIN needs care
    // because its positive counterpart does not fit an int32_t.
    const Case cases[] = {
        {-255, 16, "-ff"}, {255, 16, "ff"},   {0, 10, "0"},    {5, 2, "101"},
        {35, 36, "z"},     {-255, 1, ""},     {7, 37, ""},     {INT32_MAX, 10, "2147483647"},
        {INT32_MIN, 10, "-2147483648"},       {INT32_MIN, 2, "-10000000000000000000000000000000"},
    };
    for (const Case& c : cases) {
        // The longest result is INT32_MIN in base 2: a sign, 32 digits and the final 0, 34 bytes.
        char buf[40];
        EXPECT_STREQ(Xitoa(c.value, buf, c.base), c.out) << c.value << " base " << c.base;
    }
}

TEST(Xutil, SizesAndSpeeds) {
    struct Case {
        uint32_t n;
        const char* size;
        const char* speed;
    };
    // The unit is chosen before rounding: 1048575 is still below 1024 * 1024, so it shows as
    // 1024.00KB and not as 1.00MB.
    const Case cases[] = {
        {0, "0B", "0B/s"},
        {1023, "1023B", "1023B/s"},
        {1024, "1.00KB", "1.00KB/s"},
        {1536, "1.50KB", "1.50KB/s"},
        {1048575, "1024.00KB", "1024.00KB/s"},
        {1048576, "1.00MB", "1.00MB/s"},
        {1073741824, "1.00GB", "1.00GB/s"},
        {4294967295u, "4.00GB", "4.00GB/s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format_Size(c.n), c.size) << c.n;
        EXPECT_EQ(Format_Speed(c.n), c.speed) << c.n;
    }
}

TEST(Xutil, StringCopiesAndComparisons) {
    EXPECT_EQ(Xstricmp("Hello", "hELLO"), 0);
    EXPECT_LT(Xstricmp("abc", "ABD"), 0);
    EXPECT_GT(Xstricmp("abc", "AB"), 0);
    EXPECT_NE(Xstricmp("\xC4", "\xE4"), 0);  // only ASCII letters fold
    EXPECT_EQ(Xstrnicmp("abcX", "ABCy", 3), 0);

    char buf[4] = {'#', '#', '#', '#'};
    // The size counts the final 0, so four bytes hold three letters.
    Xstrcpyn(buf, "abcdef", sizeof(buf));
    EXPECT_STREQ(buf, "abc");
    char raw[3] = {'#', '#', '#'};
    // All three bytes are filled and no 0 follows, so the check must pass the length itself.
    Xstrcpy_s(raw, sizeof(raw), "xyz");
    EXPECT_EQ(std::string(raw, 3), "xyz");  // over-long copy is not terminated

    EXPECT_FALSE(XGetCurrentThreadID().empty());
    EXPECT_EQ(GetProcessUsedMemory(), 0);
}

}  // namespace
