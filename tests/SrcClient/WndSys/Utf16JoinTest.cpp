/*
 * Feeds UTF-16 units one at a time to a joiner that keeps a waiting high half in the caller's
 * variable, and checks the UTF-8 that comes out and what stays pending.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utf16Join.h"

namespace {

// The UTF-8 that a run of units gives, fed one by one through one pending half.
std::string Join(const std::vector<unsigned long>& units) {
    uint16_t pending = 0;
    std::string out;
    for (unsigned long u : units) out += JoinUtf16Unit(pending, u);
    return out;
}

TEST(Utf16Join, PairsBecomeOneCharacterAndLoneHalvesAreDropped) {
    struct Case {
        const char* what;
        std::vector<unsigned long> units;
        std::string utf8;
    };
    // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in UTF-8. The
    // unit 0x14E2D keeps its low 16 bits, 0x4E2D, and so matches the three-byte case.
    const Case cases[] = {
        {"ascii", {'a', 'b'}, "ab"},
        {"two bytes", {0xE9}, "\xC3\xA9"},
        {"three bytes", {0x4E2D}, "\xE4\xB8\xAD"},
        {"pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"highest pair", {0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
        {"lone low", {'a', 0xDE00, 'b'}, "ab"},
        {"lone high before a plain unit", {0xD83D, 'x'}, "x"},
        {"high replaced by a later high", {0xD83D, 0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"high at the end", {'a', 0xD83D}, "a"},
        {"unit beyond 16 bits is cut", {0x14E2D}, "\xE4\xB8\xAD"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.utf8, Join(c.units)) << c.what;
}

TEST(Utf16Join, PendingHalfIsKeptOnlyWhileItWaits) {
    uint16_t pending = 0;
    EXPECT_EQ("", JoinUtf16Unit(pending, 0xD83D));
    EXPECT_EQ(0xD83D, pending);
    EXPECT_EQ("\xF0\x9F\x98\x80", JoinUtf16Unit(pending, 0xDE00));
    EXPECT_EQ(0, pending);
    EXPECT_EQ("", JoinUtf16Unit(pending, 0xDE00));  // the pair is used up
}

}  // namespace
