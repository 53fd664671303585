/*
 * Exercises the byte cursor basic_buffer and the two classes that bring their own memory for it.
 * The cursor works on memory it is given and keeps a position, read with size(), and a fail state.
 * Inserting or extracting a value moves the position; a value that does not fit sets the fail
 * state, and later stream operations then do nothing until clear(). The small arrays here are
 * sized so that each limit is hit exactly or missed by a byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DataStream.h"

namespace {

// The values take 1 + 2 + 2 + 4 + 8 = 17 bytes of the 18, with no padding between them. The low
// byte comes first: int16_t(-2) is 0xFFFE and is stored as FE FF.
TEST(ByteCursor, WritesLittleEndianValuesAndReadsThemBack) {
    unsigned char mem[18] = {};
    basic_buffer out(mem, sizeof(mem));
    out << (unsigned char)0xAB << int16_t(-2) << uint16_t(0x1234) << int32_t(0x01020304) << int64_t(-1);
    ASSERT_TRUE(out.good());
    EXPECT_EQ(out.size(), 17u);
    const unsigned char expected[] = {0xAB, 0xFE, 0xFF, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(mem, expected, sizeof(expected)), 0);

    basic_buffer in(mem, sizeof(mem));
    unsigned char b = 0;
    int16_t s = 0;
    uint16_t us = 0;
    int32_t l = 0;
    int64_t ll = 0;
    in >> b >> s >> us >> l >> ll;
    ASSERT_TRUE(in.good());
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(us, 0x1234);
    EXPECT_EQ(l, 0x01020304);
    EXPECT_EQ(ll, -1);
    EXPECT_EQ(in.avail_size(), 1u);
}

// Of 7 bytes the first int32_t takes 4, so the second one fails at position 4 and must change
// neither its target nor the position.
TEST(ByteCursor, OverrunIsStickyAndLeavesTargetAndPositionUnchanged) {
    char mem[7] = {1, 2, 3, 4, 5, 6, 7};
    basic_buffer in(mem, sizeof(mem));
    int32_t first = 0;
    in >> first;
    int32_t value = 42;
    in >> value;  // 3 bytes left
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(value, 42);
    EXPECT_EQ(in.size(), 4u);

    unsigned char one = 9;
    in >> one;  // would fit, but the state has failed
    EXPECT_EQ(one, 9);
    EXPECT_EQ(in.size(), 4u);
    in.push("x", 1);
    EXPECT_EQ(mem[4], 5);
    EXPECT_EQ(in.size(), 4u);

    // Moving and raw reads do not look at the state.
    char raw[2] = {};
    // Copies the bytes at 4 and 5, which are 5 and 6, although the state has failed; the caller of
    // pop has to check for itself. The skip then takes the last byte.
    in.pop(raw, 2);
    EXPECT_EQ(raw[1], 6);
    in.skip(1);
    EXPECT_EQ(in.avail_size(), 0u);
    EXPECT_TRUE(in.fail());

    // Resets the position along with the state, so reading starts again at the front.
    in.clear();
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.size(), 0u);
}

// The capacity itself is a valid position, meaning nothing is left. From 3, skipping 5 reaches 8
// and works, while skipping 6 would reach 9 and leaves the position at 3.
TEST(ByteCursor, MovesStopAtTheCapacity) {
    char mem[8] = {};
    struct Case {
        const char* what;
        size_t start;
        size_t seek;  // used when skip is 0
        size_t skip;
        bool ok;
        size_t after;
    } cases[] = {
        {"seek to the capacity", 0, 8, 0, true, 8},
        {"seek beyond it", 2, 9, 0, false, 2},
        {"skip exactly what is left", 3, 0, 5, true, 8},
        {"skip one more", 3, 0, 6, false, 3},
    };
    for (const Case& c : cases) {
        basic_buffer b(mem, sizeof(mem));
        b.seekto(c.start);
        if (c.skip)
            b.skip(c.skip);
        else
            b.seekto(c.seek);
        EXPECT_EQ(b.good(), c.ok) << c.what;
        EXPECT_EQ(b.size(), c.after) << c.what;
    }
}

TEST(ByteCursor, PushWritesWholeOrNothing) {
    char mem[4] = {'a', 'b', 'c', 'd'};
    basic_buffer b(mem, sizeof(mem));
    b.push("12", 2);
    // Needs 3 bytes where 2 are left. Not even the part that would fit is written, so c and d
    // survive.
    b.push("345", 3);
    EXPECT_TRUE(b.fail());
    EXPECT_EQ(std::string(mem, 4), "12cd");
    EXPECT_EQ(b.size(), 2u);

    // Empty pushes keep whatever state there is.
    b.push(nullptr, 3);
    b.push("z", 0);
    EXPECT_TRUE(b.fail());
    b.clear();
    b.push(nullptr, 3);
    b.push("z", 0);
    EXPECT_TRUE(b.good());
    EXPECT_EQ(b.size(), 0u);
}

// A string takes its length plus one terminating zero byte, so hello needs 6 and the empty string
// 1, together 7.
TEST(ByteCursor, StringsRoundTripWithTheirTerminator) {
    char mem[16];
    basic_buffer out(mem, sizeof(mem));
    out << std::string("hello") << std::string("");
    EXPECT_EQ(out.size(), 7u);

    // Bound to the 7 written bytes alone, because the rest of mem was never initialised.
    basic_buffer in(mem, out.size());
    std::string a = "x", b = "y";
    in >> a >> b;
    ASSERT_TRUE(in.good());
    EXPECT_EQ(a, "hello");
    EXPECT_EQ(b, "");
    EXPECT_EQ(in.size(), 7u);

    char open[3] = {'a', 'b', 'c'};
    basic_buffer unterminated(open, sizeof(open));
    std::string s = "kept";
    // No zero byte is found within the 3 bytes, so the read fails without looking further and
    // leaves the string and the position alone.
    unterminated >> s;
    EXPECT_TRUE(unterminated.fail());
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(unterminated.size(), 0u);

    basic_buffer empty;
    empty >> s;
    EXPECT_TRUE(empty.fail());
}

TEST(ByteCursor, CastPointsIntoTheMemory) {
    unsigned char mem[2] = {7, 8};
    basic_buffer b(mem, sizeof(mem));
    unsigned char* p = b.cast<unsigned char>();
    ASSERT_EQ(p, mem);
    b.skip(1);
    // When cast cannot deliver, it answers null and sets the fail state, so the pointer needs a
    // check before use.
    EXPECT_EQ(b.cast<unsigned char>(), nullptr);
    EXPECT_TRUE(b.fail());
}

TEST(OwnedBuffers, FixedBufferBindsItsOwnBytes) {
    FixOutBuffer<8> f;
    f << int32_t(1) << int32_t(2);
    EXPECT_TRUE(f.good());
    f << (unsigned char)3;
    EXPECT_TRUE(f.fail());
    EXPECT_EQ(f.size(), 8u);
}

// A request above the current 1024 bytes gives the larger of the request and twice the capacity:
// 1500 leads to 2048, 5000 to 5000. Smaller or equal requests keep 1024, but still clear the
// failure and rewind.
TEST(OwnedBuffers, DynamicBufferGrowsAtLeastTwofoldZeroFilledAndRewinds) {
    struct Case {
        int32_t request;
        size_t capacity;
    } cases[] = {{1500, 2048}, {5000, 5000}, {512, 1024}, {1024, 1024}};
    for (const Case& c : cases) {
        XDynamicBuffer<1024> d;
        d.m_buffer << int32_t(-1);
        d.m_buffer.skip(2000);  // fails
        d.ExpandBuffer(c.request);
        EXPECT_TRUE(d.m_buffer.good()) << c.request;
        EXPECT_EQ(d.m_buffer.size(), 0u) << c.request;
        EXPECT_EQ(d.m_buffer.avail_size(), c.capacity) << c.request;
        // In a grown buffer the -1 written before must be gone as well, so ExpandBuffer does not
        // carry content over.
        if (c.capacity > 1024) {
            const char* mem = d.m_buffer.buffer();
            size_t nonzero = 0;
            for (size_t i = 0; i < c.capacity; ++i) nonzero += mem[i] != 0;
            EXPECT_EQ(nonzero, 0u) << c.request;
        }
    }
}

}  // namespace
