/*
 * Compares the library's random generator with ReferenceTaus88, draw by draw, then checks the
 * range and weighted-pick helpers built on it. Generator and reference must start from the same
 * seed and draw equally often, or every later comparison is off.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "Crypt/Random.h"
#include "ReferenceTaus88.h"

namespace {

TEST(Random, SequenceIsTaus88) {
    // Seeds 0, 1 and 7 lie below at least one of the reference's state minimums 2, 8 and 16 and
    // are raised there; 16 is the first value that needs no raising.
    for (uint32_t seed : {0u, 1u, 7u, 16u, 17u, 653u, 0x80000000u, 0xFFFFFFFFu}) {
        Random r(seed);
        ReferenceTaus88 ref(seed);
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(r.GetDWord(), ref.Next()) << "seed " << seed << " draw " << i;
    }
    Random a, b;
    a.Seed(99);
    b.Seed(99);
    EXPECT_EQ(a.GetDWord(), b.GetDWord());
}

TEST(Random, RangesDrawOnlyWhenWide) {
    Random r(42);
    ReferenceTaus88 ref(42);
    EXPECT_EQ(r.GetRandomNumber(5, 5), 5u);
    EXPECT_EQ(r.GetRandomNumber(7, 3), 7u);
    const uint32_t d = ref.Next();  // nothing was drawn above
    EXPECT_EQ(r.GetRandomNumber(10, 19), 10 + d % 10);
    // The width of the full range is 2^32, which wraps to 0 in 32 bits, so it cannot serve as a
    // divisor; the raw draw is expected instead.
    EXPECT_EQ(r.GetRandomNumber(0, 0xFFFFFFFFu), ref.Next());

    std::set<uint32_t> seen;
    for (int i = 0; i < 200; ++i) {
        const uint32_t v = r.GetRandomNumber(0, 1);
        ASSERT_LE(v, 1u);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST(Random, WeightedIndex) {
    RandomService::Seed(12345);
    const uint32_t weights[] = {0, 3, 0, 1};
    std::set<int32_t> seen;
    for (int i = 0; i < 400; ++i)
        seen.insert(RandomService::GetRandomIndex(weights, 4));
    // Entries of weight 0 must not be picked, so only indexes 1 and 3 may turn up.
    EXPECT_EQ(seen, (std::set<int32_t>{1, 3}));

    const uint32_t zeros[] = {0, 0};
    EXPECT_EQ(RandomService::GetRandomIndex(zeros, 2), -1);
    EXPECT_EQ(RandomService::GetRandomIndex(nullptr, 2), -1);
    EXPECT_EQ(RandomService::GetRandomIndex(weights, 0), -1);
    EXPECT_EQ(RandomService::GetRandomIndex(std::vector<uint32_t>{}), -1);
    EXPECT_EQ(RandomService::GetRandomIndex(std::vector<uint32_t>{0, 0, 5}), 2);
    // The sum is taken in 32 bits: these weights sum to 0.
    EXPECT_EQ(RandomService::GetRandomIndex(std::vector<uint32_t>{0x80000000u, 0x80000000u}), -1);
}

}  // namespace
