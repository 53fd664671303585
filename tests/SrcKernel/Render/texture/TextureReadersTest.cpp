// The header readers without GL: KTX, DDS levels and the ETC1 pair, each against
// truncated and lying sizes.
#include <gtest/gtest.h>

#include "TextureFixtures.h"
#include "dds/XDDS.h"
#include "texture/Etc1Pair.h"
#include "texture/KtxFile.h"

using namespace texfix;

namespace {

// Runs the KTX, DDS and ETC1 pair parsers on files built in memory, with no GL context. Each
// reader first gets well-formed input, to pin down the fields and level positions it reports, then
// input whose sizes or markers are wrong, to pin down the refusal. The DDS reader works in two
// steps, ReadHeader and then LayoutLevels, and sizes are held against the data only in the second.
const Bytes kEtc1Red = Etc1Block(15, 0, 0);

TEST(KtxReader, ReadsHeaderSkipsKeyValuesAndPlacesLevels) {
    // The lengths fit ETC1 at 8 bytes per 4 x 4 block: four blocks for 8 x 8, one each for 4 x 4
    // and 2 x 2. A different letter per level shows where each data pointer lands.
    const Bytes level0(32, 'a'), level1(8, 'b'), level2(8, 'c');
    for (bool swapped : {false, true}) {
        // The 12 filler bytes would be read as a level size if the key-value data were not
        // skipped. Both byte orders have to give the same levels.
        const Bytes file = Ktx(0, 0, GL_ETC1_RGB8_OES, 8, 8, {level0, level1, level2}, Bytes(12, 'k'), swapped);
        KtxInfo info;
        ASSERT_EQ(ParseKtx(file.data(), file.size(), &info), KTX_SUCCESS) << swapped;
        EXPECT_EQ(info.swapped, swapped);
        EXPECT_TRUE(info.IsCompressed());
        EXPECT_EQ(info.glInternalFormat, uint32_t(GL_ETC1_RGB8_OES));
        // An assertion and not an expectation, because the lines below index into the list.
        ASSERT_EQ(info.levels.size(), 3u);
        EXPECT_EQ(info.levels[0].data[0], 'a');
        EXPECT_EQ(info.levels[2].data[0], 'c');
        // Each side halves per level: 8, then 4, then 2.
        EXPECT_EQ(info.levels[1].width, 4u);
        EXPECT_EQ(info.levels[2].height, 2u);
    }
}

TEST(KtxReader, RefusesWhatItCannotHold) {
    const Bytes good = Ktx(0, 0, GL_ETC1_RGB8_OES, 4, 4, {Bytes(8, 'a')});
    Bytes badId = good;
    badId[1] = 'X';
    Bytes badEndian = good;
    // Changes one byte of the endianness word at offset 12, so it matches neither the normal nor
    // the swapped value.
    badEndian[12] = 7;
    Bytes lyingLevel = good;
    lyingLevel[64] = char(0x7F);  // the level claims 127 bytes
    Bytes lyingKeyValues = good;
    // Offset 60 is the key-value length, the last header word. It now claims 64 bytes where only
    // 12 follow the header.
    lyingKeyValues[60] = char(0x40);
    // The table also sets offset 52, the face count, to 6 for the cube map. The float case has the
    // full 16 bytes for one pixel, so it is refused for its type and not its size.
    struct Case {
        const char* name;
        Bytes file;
        enKtxResult want;
    } cases[] = {
        {"empty", Bytes(), KTX_UNEXPECTED_END_OF_FILE},
        {"identifier only", good.substr(0, 12), KTX_UNEXPECTED_END_OF_FILE},
        {"bad identifier", badId, KTX_UNKNOWN_FILE_FORMAT},
        {"bad endianness", badEndian, KTX_UNKNOWN_FILE_FORMAT},
        {"truncated level", good.substr(0, good.size() - 1), KTX_UNEXPECTED_END_OF_FILE},
        {"level size past the end", lyingLevel, KTX_UNEXPECTED_END_OF_FILE},
        {"key-value data past the end", lyingKeyValues, KTX_UNEXPECTED_END_OF_FILE},
        {"cube map", [&] { Bytes b = good; b[52] = 6; return b; }(), KTX_UNSUPPORTED_TEXTURE_TYPE},
        {"no height", Ktx(0, 0, GL_ETC1_RGB8_OES, 4, 0, {Bytes(8, 'a')}), KTX_UNSUPPORTED_TEXTURE_TYPE},
        // 2x2 RGBA needs 16 bytes; 15 would make GL read past the level.
        {"short pixel rows", Ktx(GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA, 2, 2, {Bytes(15, 'p')}), KTX_INVALID_VALUE},
        {"odd float type", Ktx(GL_FLOAT, GL_RGBA, GL_RGBA, 1, 1, {Bytes(16, 'p')}), KTX_UNSUPPORTED_TEXTURE_TYPE},
    };
    for (const Case& c : cases) {
        // A fresh result for each case, so nothing carries over from one parse to the next.
        KtxInfo info;
        EXPECT_EQ(ParseKtx(c.file.data(), c.file.size(), &info), c.want) << c.name;
    }
}

TEST(DdsReader, FourCCsSelectFormatAndBlockSize) {
    struct Case {
        const char* fourCC;
        int32_t glFormat;
        int32_t blockSize;
    } cases[] = {{"DXT1", 0x83F1, 8},  {"DXT3", 0x83F2, 16}, {"DXT5", 0x83F3, 16},
                 {"ATCI", 0x87EE, 16}, {"ATCA", 0x8C93, 16}, {"ATC ", 0x8C92, 8}};
    for (const Case& c : cases) {
        // No level data follows the header, and ReadHeader still succeeds, as it needs only the
        // first 128 bytes.
        const Bytes file = Dds(8, 4, 1, c.fourCC, Bytes());
        XDDS dds;
        ASSERT_EQ(dds.ReadHeader(file.data(), int32_t(file.size())), XDDS::HR_OK) << c.fourCC;
        EXPECT_EQ(dds.GetGLFormat(), c.glFormat) << c.fourCC;
        EXPECT_EQ(dds.GetBlockSize(), c.blockSize) << c.fourCC;
        EXPECT_EQ(dds.GetPixelFormat(), 14);
        EXPECT_EQ(dds.GetWidth(), 8);
        EXPECT_EQ(dds.GetHeight(), 4);
    }
    XDDS dds;
    Bytes file = Dds(4, 4, 1, "DXT2", Bytes());
    EXPECT_EQ(dds.ReadHeader(file.data(), int32_t(file.size())), XDDS::HR_UNKNOWN_FOURCC);
    // The FourCC stays readable after a failed read, which lets a caller name the unknown format
    // in its error.
    EXPECT_STREQ(dds.GetFourCC(), "DXT2");
    // The FourCC field still says DXT1; the cleared flag alone makes the file count as not
    // compressed.
    file = Dds(4, 4, 1, "DXT1", Bytes(), false);
    EXPECT_EQ(dds.ReadHeader(file.data(), int32_t(file.size())), XDDS::HR_NOT_COMPRESSED);
    // Four bytes are far too few for a header, yet the answer is bad magic, so the magic is
    // compared before the full length. The next line has the right magic and 100 of 128 bytes, and
    // is reported as truncated.
    EXPECT_EQ(dds.ReadHeader("DDX ", 4), XDDS::HR_BAD_MAGIC);
    EXPECT_EQ(dds.ReadHeader(file.data(), 100), XDDS::HR_TRUNCATED);
}

TEST(DdsReader, LevelsAreCountedClampedAndBoundedByTheData) {
    // 8x8 DXT1: 32 bytes, then 8 for 4x4, 2x2 and every 1x1 level after.
    const Bytes levels = Bytes(32, 'a') + Bytes(8 * 15, 'b');
    // Four levels need 32 + 8 + 8 + 8 = 56 bytes, so 56 fits and 55 does not. A count of 20 is cut
    // to 16, which needs exactly the 152 bytes available.
    struct Case {
        int mips;
        size_t dataBytes;
        bool fits;
        size_t count;
    } cases[] = {{0, 0, true, 0}, {1, 32, true, 1}, {4, 56, true, 4}, {20, levels.size(), true, 16},
                 {4, 55, false, 0}};
    for (const Case& c : cases) {
        const Bytes file = Dds(8, 8, c.mips, "DXT1", levels.substr(0, c.dataBytes));
        XDDS dds;
        ASSERT_EQ(dds.ReadHeader(file.data(), int32_t(file.size())), XDDS::HR_OK);
        std::vector<XDDS::Level> placed;
        // The size passed is that of the whole file, header included, not just the level bytes.
        EXPECT_EQ(dds.LayoutLevels(int32_t(file.size()), &placed), c.fits) << c.mips << " " << c.dataBytes;
        if (c.fits) {
            EXPECT_EQ(placed.size(), c.count) << c.mips;
        }
    }
    // Sizes that would overflow a 32-bit product are refused, not wrapped.
    const Bytes huge = Dds(-1, -1, 1, "DXT5", Bytes(64, 'x'));
    XDDS dds;
    // The header is accepted with both sides at 0xFFFFFFFF, so a caller must not take HR_OK as
    // proof that the sizes fit the data.
    ASSERT_EQ(dds.ReadHeader(huge.data(), int32_t(huge.size())), XDDS::HR_OK);
    std::vector<XDDS::Level> placed;
    // In 32 bits, 0xFFFFFFFF + 3 wraps to 2 and the block count (w + 3) / 4 becomes 0, which would
    // make the level seem to fit in 64 bytes.
    EXPECT_FALSE(dds.LayoutLevels(int32_t(huge.size()), &placed));
}

TEST(Etc1PairReader, SizesMustAgreeWithHeadersAndData) {
    const Bytes color = Pkm(8, 4, 7, 3, kEtc1Red), alpha = Pkm(4, 4, 4, 4, kEtc1Red);
    const Bytes good = Etc1PairBytes(color, alpha);
    Etc1Pair pair;
    ASSERT_TRUE(ParseEtc1Pair(good.data(), int32_t(good.size()), &pair));
    // The reported size is the block data without the 16-byte PKM header: two blocks for 8 x 4,
    // and one for the 4 x 4 alpha image.
    EXPECT_EQ(pair.color.size, 16);
    EXPECT_EQ(pair.color.header.getWidth(), 7);
    EXPECT_EQ(pair.color.header.getPaddedWidth(), 8);
    EXPECT_EQ(pair.alpha.size, 8);

    Bytes lyingSize = good;
    // Claims 40 bytes for a 32-byte file. With 60 bytes left after the length this stays inside
    // the data, so only the comparison with the header's dimensions can reveal it.
    lyingSize[0] = char(color.size() + 8);
    // Offset 8 is the padded width, stored big-endian and raised here from 8 to 16. That calls for
    // four blocks, 32 bytes, where the file has 16.
    Bytes lyingHeader = Etc1PairBytes(Pkm(8, 4, 8, 4, kEtc1Red).replace(8, 2, "\x00\x10", 2), alpha);
    Bytes tinySize = good;
    tinySize[0] = 4;  // below the header's own 16 bytes
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"colour size disagrees", lyingSize},
        {"padded width disagrees", lyingHeader},
        {"colour size below the header", tinySize},
        {"alpha truncated", good.substr(0, good.size() - 1)},
        {"no alpha", Etc1PairBytes(color, Bytes()).substr(0, 4 + color.size())},
        {"nothing", Bytes(3, '\0')},
    };
    // Only the return value is checked; pair is reused and was already filled by the good parse.
    for (const Case& c : cases) EXPECT_FALSE(ParseEtc1Pair(c.bytes.data(), int32_t(c.bytes.size()), &pair)) << c.name;
}

}  // namespace
