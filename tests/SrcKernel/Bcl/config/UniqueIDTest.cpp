/*
 * Takes generated 64-bit ids apart and checks their fields. The low 13 bits come from the two Init
 * arguments, the next 22 hold the counter, and the bits from 35 up hold seconds since the start of
 * 2010.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "UniqueID.h"

namespace {

// The mask has 22 bits, and 13 + 22 = 35 is where the seconds begin.
uint64_t Counter(uint64_t id) { return (id >> 13) & 0x3FFFFF; }
uint64_t Seconds(uint64_t id) { return id >> 35; }

// tm_year counts from 1900, so 110 is 2010, and the zeroed month is January. mktime works in local
// time, with -1 leaving daylight saving to the library.
int64_t SecondsSince2010() {
    std::tm start = {};
    start.tm_year = 110;
    start.tm_mday = 1;
    start.tm_isdst = -1;
    return static_cast<int64_t>(std::difftime(std::time(nullptr), std::mktime(&start)));
}

}  // namespace

TEST(UniqueID, LayoutOfTheFirstIds) {
    UniqueIDGenerator g;
    // The clock is read before and after Init, and the seconds in the ids must lie between the
    // two.
    const int64_t before = SecondsSince2010();
    g.Init(3, 300);
    const int64_t after = SecondsSince2010();
    for (uint64_t n = 1; n <= 3; ++n) {
        const uint64_t id = g.GenerateUID().ToUint64();
        // 3 * 512 + 300 = 1836: the first argument sits above the 9 bits of the second.
        EXPECT_EQ(1836u, id & 0x1FFF);
        EXPECT_EQ(n, Counter(id));
        EXPECT_GE(Seconds(id), static_cast<uint64_t>(before) & 0x1FFFFFFF);
        EXPECT_LE(Seconds(id), static_cast<uint64_t>(after) & 0x1FFFFFFF);
    }
    g.Init(0x1F, 0xFFFF);  // only the low 4 and 9 bits are used
    EXPECT_EQ(0x1FFFu, g.GenerateUID().ToUint64() & 0x1FFF);

    UID u;
    EXPECT_EQ(0u, u.ToUint64());
}

TEST(UniqueID, CounterRestartsBeforeItsLastValue) {
    UniqueIDGenerator g;
    g.Init(1, 1);
    uint64_t id = 0;
    for (uint32_t i = 0; i < UniqueIDGenerator::kCounterRestart + 1; ++i) id = g.GenerateUID().ToUint64();
    // 4194302 is one below the largest 22-bit value, 4194303. The next id restarts at 0, although
    // the first one after Init carries 1.
    EXPECT_EQ(4194302u, Counter(id));
    EXPECT_EQ(0u, Counter(g.GenerateUID().ToUint64()));
    EXPECT_EQ(1u, Counter(g.GenerateUID().ToUint64()));

    UniqueIDGeneratorService::Init(2, 5);
    const uint64_t first = UniqueIDGeneratorService::GenerateUniqueID();
    EXPECT_EQ(1u, Counter(first));
    EXPECT_EQ(5u + 2 * 512, first & 0x1FFF);
    EXPECT_EQ(2u, Counter(UniqueIDGeneratorService::GenerateUniqueID()));
}
