/*
 * Checks how a network buffer stores and grows its bytes: inside the object up to 16 bytes, on the
 * heap beyond that. Data goes in through SetData, AppendData and Resize, and the tests read back
 * size, capacity, contents and where the storage lies. Lengths that do not fit a signed 32-bit
 * size must throw and leave the buffer as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "XNetBuffer.h"

namespace {

// True when the data pointer falls within the object's own bytes, which means no heap block is in
// use.
bool Inline(XNetBuffer<7>& b) {
    const char* p = b.GetBuffer();
    const char* self = reinterpret_cast<const char*>(&b);
    return p >= self && p < self + sizeof(b);
}

std::string Bytes(XNetBuffer<7>& b) { return std::string(b.GetBuffer(), size_t(b.GetDataSize())); }

TEST(NetBuffer, StartsEmptyInline) {
    XNetBuffer<7> b;
    EXPECT_EQ(b.GetDataSize(), 0);
    EXPECT_EQ(b.GetCapacity(), 16);
    EXPECT_TRUE(Inline(b));
}

// Growth from inline storage gives exactly the size needed: 16 + 1 = 17. Growth from the heap
// gives twice the size needed: 18 does not fit in 17, so 36, and later 37 does not fit in 36, so
// 74.
TEST(NetBuffer, FirstGrowthTakesTheRequestThenDoublesIt) {
    XNetBuffer<7> b;
    std::string expected;
    struct Step {
        int32_t append;
        int32_t capacity;
        bool inlineStorage;
    } steps[] = {
        {10, 16, true}, {6, 16, true},  // 16 bytes still fit inline
        {1, 17, false},                 // exactly the request
        {1, 36, false},                 // twice the request once on the heap
        {18, 36, false}, {1, 74, false},
    };
    char next = 'a';
    for (const Step& s : steps) {
        std::string chunk;
        for (int i = 0; i < s.append; ++i) chunk += next++;
        b.AppendData(chunk.data(), s.append);
        expected += chunk;
        EXPECT_EQ(b.GetCapacity(), s.capacity) << expected.size();
        EXPECT_EQ(Inline(b), s.inlineStorage) << expected.size();
        EXPECT_EQ(Bytes(b), expected);
    }
}

TEST(NetBuffer, ResizeKeepsBytesOnlyWithinTheCapacity) {
    XNetBuffer<7> b;
    b.SetData("abcdefgh", 8);
    // Shrinking changes the size alone. The bytes "efgh" stay in storage, which is why Resize(8)
    // brings them back.
    b.Resize(4);
    EXPECT_EQ(Bytes(b), "abcd");
    b.Resize(8);
    EXPECT_EQ(Bytes(b), "abcdefgh");
    // Beyond the capacity of 16 just size and capacity are checked, since the contents are not
    // promised to survive.
    b.Resize(40);
    EXPECT_EQ(b.GetDataSize(), 40);
    EXPECT_EQ(b.GetCapacity(), 40);

    b.SetData("xy", 2);
    EXPECT_EQ(Bytes(b), "xy");
    EXPECT_EQ(b.GetCapacity(), 40) << "the capacity never shrinks";
    // A null source is accepted with length 0 and empties the buffer.
    b.SetData(nullptr, 0);
    EXPECT_EQ(b.GetDataSize(), 0);
}

TEST(NetBuffer, AppendsIntegersAsFourLittleEndianBytes) {
    XNetBuffer<7> b;
    b.AppendData(int32_t(1));
    b.AppendData(uint32_t(0xA1B2C3D4u));
    const unsigned char expected[] = {1, 0, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1};
    ASSERT_EQ(b.GetDataSize(), 8);
    EXPECT_EQ(std::memcmp(b.GetBuffer(), expected, 8), 0);
}

TEST(NetBuffer, RequestsOutsideThe32BitRangeAreRefusedUnchanged) {
    XNetBuffer<7> b;
    b.SetData("abc", 3);
    EXPECT_THROW(b.Resize(-1), std::length_error);
    // 1 << 31 is one more than the largest int32_t. Below, 1 << 32 would become 0 if it were cut
    // to 32 bits, so the length has to be checked at full width.
    EXPECT_THROW(b.ExpandBuffer(int64_t(1) << 31), std::length_error);
    EXPECT_THROW(b.AppendData("x", -2), std::length_error);
    EXPECT_THROW(b.SetData("x", int64_t(1) << 32), std::length_error);
    EXPECT_EQ(Bytes(b), "abc");
    EXPECT_TRUE(Inline(b));
}

TEST(NetBuffer, SharedThroughTheBufferPointer) {
    XBufferPtr p(new XNetBuffer<7>);
    p->Resize(100);
    ASSERT_GE(p->GetCapacity(), 100);
    char* data = p->GetBuffer();
    for (int i = 0; i < p->GetDataSize(); ++i) data[i] = 'z';
    XBufferPtr q = p;
    // Dropping the first pointer before reading shows that the second one keeps the storage alive.
    p.reset();
    EXPECT_EQ(q->GetBuffer()[99], 'z');
}

}  // namespace
