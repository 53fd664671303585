/*
 * Checks the two buffer codecs of XZip: LZMA through SZCompress and SZDecompress, zlib through
 * Compress and Decompress. The length argument for the output works both ways: the caller puts the
 * capacity in and finds the number of bytes written there afterwards. Sample makes text that packs
 * well and Noise bytes that hardly shrink, so a test can decide whether the output will fit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FileSystem/XZip.h"

namespace {

// Repeats a 20-character phrase and shifts its letters by 0, 1 or 2, changing every 997 bytes. At
// i = 997 the index is 17 and the shift 1, so 'o' becomes 'p'. Longer samples are thus not one
// plain repetition.
std::string Sample(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>("the quick brown fox "[i % 20] + (i / 997) % 3);
    return s;
}

std::string Noise(size_t n) {
    std::string s(n, '\0');
    // The start value is fixed, so the bytes are the same on every run. It must not be zero,
    // because shifts and xors would keep it zero.
    uint32_t x = 2463534242u;
    for (auto& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return s;
}

TEST(LzmaBuffer, RoundTripsWithThePropertiesInFront) {
    // Six is the shortest length tried here; five bytes are refused, as the next test shows.
    for (size_t n : {6u, 100u, 70000u}) {
        const std::string in = Sample(n);
        // Five bytes are for the properties in front, and doubling n leaves room for short inputs
        // that do not shrink: 17 bytes for n = 6.
        std::vector<char> packed(2 * n + 5);
        int32_t packedLen = static_cast<int32_t>(packed.size());
        ASSERT_TRUE(XZip::SZCompress(in.data(), int32_t(n), packed.data(), packedLen)) << n;
        ASSERT_GT(packedLen, 5);
        // lc=3, lp=0, pb=2 give the property byte 0x5D.
        EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x5D);

        std::string out(n, '\0');
        int32_t outLen = int32_t(n);
        ASSERT_TRUE(XZip::SZDecompress(packed.data(), packedLen, &out[0], outLen)) << n;
        EXPECT_EQ(outLen, int32_t(n));
        EXPECT_EQ(out, in);
    }
}

TEST(LzmaBuffer, RefusesShortInputsAndSmallCapacities) {
    char buf[64] = {};
    int32_t len = sizeof(buf);
    // The 64-byte buffer has ample room, so it is the input length of five that is refused, in
    // both directions.
    EXPECT_FALSE(XZip::SZCompress("12345", 5, buf, len));
    EXPECT_FALSE(XZip::SZDecompress("12345", 5, buf, len));

    const std::string in = Noise(1000);
    len = 4;  // cannot even hold the properties
    EXPECT_FALSE(XZip::SZCompress(in.data(), 1000, buf, len));
    // len is set again before the call because the previous one may have changed it. A thousand
    // noise bytes cannot be packed into 64.
    len = sizeof(buf);  // too small for the stream
    EXPECT_FALSE(XZip::SZCompress(in.data(), 1000, buf, len));
}

TEST(LzmaBuffer, CorruptOrCutStreamsFailOrComeBackShort) {
    const std::string in = Sample(5000);
    std::vector<char> packed(2 * in.size() + 5);
    int32_t packedLen = int32_t(packed.size());
    ASSERT_TRUE(XZip::SZCompress(in.data(), int32_t(in.size()), packed.data(), packedLen));

    std::string out(in.size(), '\0');
    int32_t outLen = int32_t(out.size());
    // Cut: the decoder runs out of input before the output is full.
    const bool cut = XZip::SZDecompress(packed.data(), packedLen / 2, &out[0], outLen);
    // Both outcomes are allowed, a failure or a success with fewer bytes. A caller must therefore
    // compare the returned length with the expected one.
    EXPECT_TRUE(!cut || outLen < int32_t(in.size()));

    // Properties out of range.
    std::vector<char> bad(packed.begin(), packed.begin() + packedLen);
    // The largest valid property byte is (4 * 5 + 4) * 9 + 8 = 224, so 255 cannot be decoded into
    // settings.
    bad[0] = char(0xFF);
    outLen = int32_t(out.size());
    EXPECT_FALSE(XZip::SZDecompress(bad.data(), packedLen, &out[0], outLen));
}

TEST(ZlibBuffer, RoundTripsAtBothModes) {
    for (enXZipMode mode : {XZIP_MODE_DEFAULT, XZIP_MODE_STORE}) {
        const std::string in = Sample(20000);
        // No data is passed, so the bound can depend only on the length and the mode.
        const int32_t bound = XZip::GetCompressedDataUpperBound(nullptr, int32_t(in.size()), mode);
        ASSERT_GE(bound, int32_t(in.size()) / 100);
        std::vector<char> packed(bound);
        int32_t packedLen = bound;
        ASSERT_TRUE(XZip::Compress(in.data(), int32_t(in.size()), packed.data(), packedLen, mode));
        // Stored data keeps its size and gains the zlib framing, so it must exceed 20000 bytes.
        // The default mode has to get below 5000.
        if (mode == XZIP_MODE_STORE)
            EXPECT_GT(packedLen, int32_t(in.size()));
        else
            EXPECT_LT(packedLen, int32_t(in.size()) / 4);

        std::string out(in.size(), '\0');
        int32_t outLen = int32_t(out.size());
        ASSERT_TRUE(XZip::Decompress(packed.data(), packedLen, &out[0], outLen));
        EXPECT_EQ(outLen, int32_t(in.size()));
        EXPECT_EQ(out, in);
    }
}

TEST(ZlibBuffer, FailsWhenOutputDoesNotFitOrInputIsLeftOver) {
    const std::string in = Noise(4000);
    std::vector<char> packed(100);
    int32_t packedLen = 100;
    EXPECT_FALSE(XZip::Compress(in.data(), int32_t(in.size()), packed.data(), packedLen,
                                XZIP_MODE_DEFAULT));

    const std::string small = Sample(300);
    packed.resize(1000);
    packedLen = 1000;
    ASSERT_TRUE(XZip::Compress(small.data(), 300, packed.data(), packedLen, XZIP_MODE_DEFAULT));
    std::string out(300, '\0');
    int32_t outLen = 100;  // too small
    EXPECT_FALSE(XZip::Decompress(packed.data(), packedLen, &out[0], outLen));
    // The stream must use up its input: with one byte more the call fails, and without it the same
    // buffer unpacks.
    packed[packedLen] = 'x';  // a trailing byte after the stream
    // The capacity is restored before each further attempt, since the call before it may have
    // overwritten outLen.
    outLen = 300;
    EXPECT_FALSE(XZip::Decompress(packed.data(), packedLen + 1, &out[0], outLen));
    outLen = 300;
    EXPECT_TRUE(XZip::Decompress(packed.data(), packedLen, &out[0], outLen));
    EXPECT_FALSE(XZip::Decompress("not zlib", 8, &out[0], outLen));
}

}  // namespace
