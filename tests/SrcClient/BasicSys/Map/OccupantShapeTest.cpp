/*
 * Pins the run-length format of an occupant shape from both sides. The numbers start with x, y,
 * width and height; after them a control number below 128 announces that many plus one literal
 * values, while one from 128 to 255 repeats the next value, control minus 127 times. Decoding puts
 * a value into the high byte of its cell, and encoding takes it out again. One test feeds
 * Serialize's output back to Unserialize to show that the two agree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Map/OccupantTileDiamond.h"
#include "support/RecordingTrace.h"

namespace {

struct DecodeCase {
    std::vector<int> numbers;
    int x, y;
    std::vector<uint16_t> cells;
};

TEST(OccupantShape, DecodeTable) {
    const DecodeCase cases[] = {
        {{0, 0, 2, 2, 131, 32}, 0, 0, {0x2000, 0x2000, 0x2000, 0x2000}},
        {{1, -1, 3, 1, 2, 32, 0, 64}, 1, -1, {0x2000, 0, 0x4000}},
        {{0, 0, 3, 3, 128, 32}, 0, 0, {0x2000, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{0, 0, 2, 1, 5, 32}, 0, 0, {0x2000, 0}},                   // a literal run cut short
        {{0, 0, 1, 2, 255, 32, 255, 64}, 0, 0, {0x2000, 0x2000}},   // cut to width * height
        {{0, 0, 1, 1, 0, 0x1FF}, 0, 0, {0xFF00}},                    // low 16 bits of v * 256
    };
    for (const auto& c : cases) {
        OccupantTileDiamond shape;
        ASSERT_TRUE(shape.Unserialize(c.numbers));
        EXPECT_EQ(shape.GetHeader().x, c.x);
        EXPECT_EQ(shape.GetHeader().y, c.y);
        EXPECT_EQ(shape.GetOccupantTileList(), c.cells);
    }
    OccupantTileDiamond shape;
    // Three numbers cannot fill the four-number header.
    EXPECT_FALSE(shape.Unserialize({0, 0, 1}));
}

// The cells become a single row, so their count must fit uint16_t and be above zero: Serialize
// returns false for an empty shape.
std::vector<long> Encode(const std::vector<uint16_t>& cells) {
    OccupantTileDiamond shape;
    shape.GetHeader().width = uint16_t(cells.size());
    shape.GetHeader().height = 1;
    shape.GetOccupantTileList() = cells;
    std::vector<long> out;
    EXPECT_TRUE(shape.Serialize(out));
    return std::vector<long>(out.begin() + 4, out.end());
}

TEST(OccupantShape, EncodeRuns) {
    EXPECT_EQ(Encode({0x2000, 0x2000, 0x2000, 0x4000}), (std::vector<long>{130, 32, 0, 64}));
    EXPECT_EQ(Encode({0x2000, 0, 0x4000}), (std::vector<long>{1, 32, 0, 0, 64}));
    EXPECT_EQ(Encode(std::vector<uint16_t>(300, 0x2000)), (std::vector<long>{255, 32, 255, 32, 171, 32}));

    std::vector<uint16_t> alternating;
    for (int i = 0; i < 150; ++i) alternating.push_back(uint16_t((i % 2 ? 0x20 : 0x40) << 8));
    const std::vector<long> runs = Encode(alternating);
    // Control 127 with 128 literals takes 129 numbers, control 20 with 21 literals takes 22, and
    // the last cell gets a run of its own, 2 more: 153.
    ASSERT_EQ(runs.size(), 153u);
    EXPECT_EQ(runs[0], 127);
    EXPECT_EQ(runs[129], 20);
    EXPECT_EQ(runs[151], 0);

    OccupantTileDiamond empty;
    std::vector<long> out;
    EXPECT_FALSE(empty.Serialize(out));
    EXPECT_TRUE(out.empty());
}

TEST(OccupantShape, RoundTripKeepsHeaderAndHighBytes) {
    OccupantTileDiamond shape;
    // The runs give 3 + 6 + 1 + 4 + 4 = 18 of the 20 cells; the other two are zero.
    ASSERT_TRUE(shape.Unserialize({-2, 3, 5, 4, 2, 32, 0, 64, 133, 128, 0, 96, 131, 0, 3, 1, 2, 3, 4}));
    std::vector<long> numbers;
    ASSERT_TRUE(shape.Serialize(numbers));
    OccupantTileDiamond back;
    ASSERT_TRUE(back.Unserialize(std::vector<int>(numbers.begin(), numbers.end())));
    EXPECT_EQ(back.GetHeader().x, -2);
    EXPECT_EQ(back.GetHeader().y, 3);
    EXPECT_EQ(back.GetOccupantTileList(), shape.GetOccupantTileList());
}

TEST(OccupantShape, OversizedShapesAreRefusedWithATrace) {
    RecordingTrace trace;
    OccupantTileDiamond shape;
    // 60000 * 60000 is 3.6 billion cells, beyond a signed 32-bit int.
    EXPECT_FALSE(shape.Unserialize({0, 0, 60000, 60000, 255, 32}));
    EXPECT_TRUE(shape.GetOccupantTileList().empty());
    EXPECT_TRUE(trace.Has(TL_ERROR, "more than"));
    // A huge repeat count fills only the cells the shape has.
    ASSERT_TRUE(shape.Unserialize({0, 0, 2, 2, 0x7FFFFFFF, 32}));
    EXPECT_EQ(shape.GetOccupantTileList().size(), 4u);
}

}  // namespace
