// Image decoding from memory by format code or by sniffing, PVR containers, and the
// texture objects made from them.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>
// libjpeg needs FILE and size_t declared before its header.
#include <cstdio>
#include <jpeglib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Image.h"
#include "Gl/EngineLog.h"
#include "Engine/PvrImage.h"
#include "Engine/Sprite.h"
#include "Engine/Texture.h"
#include "Platform/GlTestSupport.h"
#include "support/ImageEncoders.h"

using namespace engine;
using namespace gltest;

namespace {

using Bytes = std::vector<uint8_t>;
using testimage::EncodeJpeg;
using testimage::EncodePng;


// PNG stores its integers with the highest byte first, so 13 becomes 0, 0, 0, 13.
void Put32BE(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

// A well-formed PNG header claiming a huge image, with no image data.
Bytes HugePngHeader(uint32_t w, uint32_t h) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Type and data are gathered apart from the length because a PNG chunk's checksum covers these
    // two and not the length.
    Bytes chunk = {'I', 'H', 'D', 'R'};
    Put32BE(chunk, w);
    Put32BE(chunk, h);
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
    // The length counts the data alone, without the four type bytes: 4 for the width, 4 for the
    // height and 5 single-byte fields.
    Put32BE(b, 13);
    b.insert(b.end(), chunk.begin(), chunk.end());
    Put32BE(b, uint32_t(crc32(0, chunk.data(), uInt(chunk.size()))));
    return b;
}

// One half-transparent red pixel and one opaque blue one. The static vector is encoded once, so
// separate calls for data() and size() refer to the same bytes and the pointer stays valid.
const Bytes& SamplePng() {
    static const Bytes png = EncodePng(2, 1, {255, 0, 0, 128, 0, 0, 255, 255});
    return png;
}

// An explicit PNG or JPG code is binding and does not fall back to looking at the content, whereas
// UNKNOWN, and also codes 5 and 7, still decode the PNG.
TEST(ImageTest, DecodesByFormatCodeOrBySniffing) {
    const Bytes png = SamplePng();
    const Bytes jpg = EncodeJpeg(8, 8, 0, 200, 0);
    const Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
    // Like the TIFF above, this holds only the opening bytes of its format, enough to be
    // recognised but with no picture behind them. Both are expected to be refused.
    const Bytes webp = {'R', 'I', 'F', 'F', 8, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' '};
    const Bytes junk = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Signature and header chunk take 8 + 25 = 33 bytes, so the cut at 30 falls inside the
    // header's checksum.
    const Bytes truncated(png.begin(), png.begin() + 30);
    struct Case {
        const char* name;
        const Bytes* data;
        int format;
        bool ok;
    } cases[] = {
        {"png as png", &png, Image::PNG, true},
        {"png sniffed", &png, Image::UNKNOWN, true},
        {"png under code 5", &png, 5, true},
        {"png under code 7", &png, 7, true},
        {"png forced through jpeg", &png, Image::JPG, false},
        {"jpeg as jpeg", &jpg, Image::JPG, true},
        {"jpeg sniffed", &jpg, Image::UNKNOWN, true},
        {"jpeg forced through png", &jpg, Image::PNG, false},
        {"tiff", &tiff, Image::TIFF, false},
        {"tiff sniffed", &tiff, Image::UNKNOWN, false},
        {"webp", &webp, Image::WEBP, false},
        {"junk sniffed", &junk, Image::UNKNOWN, false},
        {"truncated png", &truncated, Image::PNG, false},
    };
    for (const Case& c : cases) {
        Image* img = Image::create();
        EXPECT_EQ(img->initWithData(c.data->data(), c.data->size(), c.format), c.ok) << c.name;
        if (!c.ok) {
            // A refused picture must not leave pixels behind.
            EXPECT_EQ(img->dataSize(), 0u) << c.name;
        }
    }
}

TEST(ImageTest, PixelsArePremultipliedOnRequest) {
    AutoreleaseScope scope;
    Image* pre = Image::create();
    ASSERT_TRUE(pre->initWithData(SamplePng().data(), SamplePng().size(), Image::PNG));
    ASSERT_EQ(pre->width(), 2);
    ASSERT_EQ(pre->height(), 1);
    EXPECT_TRUE(pre->hasAlpha());
    EXPECT_TRUE(pre->isPremultiplied());
    // Red becomes 255 * 128 / 255 = 128 and alpha itself stays as it was. The opaque blue pixel is
    // multiplied by 255 / 255 and does not change.
    EXPECT_EQ(Bytes(pre->data(), pre->data() + 8), (Bytes{128, 0, 0, 128, 0, 0, 255, 255}));

    Image* straight = Image::create();
    // The last argument turns premultiplication off, so red keeps its full 255 beside an alpha of
    // 128.
    ASSERT_TRUE(straight->initWithData(SamplePng().data(), SamplePng().size(), Image::PNG, 0, 0, 8, false));
    EXPECT_EQ(Bytes(straight->data(), straight->data() + 4), (Bytes{255, 0, 0, 128}));

    const Bytes jpg = EncodeJpeg(4, 2, 0, 200, 0);
    Image* j = Image::create();
    ASSERT_TRUE(j->initWithData(jpg.data(), jpg.size(), Image::JPG));
    EXPECT_FALSE(j->hasAlpha());
    // JPEG is lossy, so the green value is only compared within a small tolerance. The file has no
    // alpha, and the fourth byte is filled with 255.
    EXPECT_NEAR(j->data()[1], 200, 4);
    EXPECT_EQ(j->data()[3], 255);
}

TEST(ImageTest, RawPixelsAndHostileSizes) {
    AutoreleaseScope scope;
    const Bytes raw = {10, 20, 30, 255, 40, 50, 60, 0};
    Image* img = Image::create();
    EXPECT_TRUE(img->initWithData(raw.data(), raw.size(), Image::RAW_DATA, 2, 1));
    EXPECT_EQ(img->data()[4], 0);  // premultiplied by alpha 0
    // Three pixels need 12 bytes and only 8 are given. Raw data has no header, so the size passed
    // in must be checked against the length.
    EXPECT_FALSE(img->initWithData(raw.data(), raw.size(), Image::RAW_DATA, 3, 1)) << "fewer bytes than pixels";
    EXPECT_FALSE(img->initWithData(raw.data(), raw.size(), Image::RAW_DATA, 0, 0)) << "no size";
    // A header claiming 100000 x 100000 pixels is refused before anything is allocated.
    const Bytes huge = HugePngHeader(100000, 100000);
    EXPECT_FALSE(img->initWithData(huge.data(), huge.size(), Image::PNG));
    EXPECT_FALSE(img->initWithData(nullptr, 0, Image::PNG));
}

// A PNG written by libpng's classic writer: 16-bit RGBA samples, interlaced or not.
Bytes EncodePng16(int w, int h, const std::vector<uint16_t>& rgba, bool interlaced) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;
    // Encoded bytes go to the vector handed over as the I/O pointer, so it has to outlive the
    // writer.
    png_set_write_fn(
        png, &out, [](png_structp p, png_bytep d, png_size_t n) {
            Bytes* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), d, d + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 16, PNG_COLOR_TYPE_RGB_ALPHA,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<Bytes> rows(static_cast<size_t>(h));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < w * 4; ++i) {
            const uint16_t v = rgba[size_t(y * w * 4 + i)];
            // PNG keeps 16-bit samples high byte first, so each one is split by hand whatever the
            // byte order of the machine.
            rows[size_t(y)].insert(rows[size_t(y)].end(), {uint8_t(v >> 8), uint8_t(v & 0xFF)});
        }
        // Taken only once the row is complete, because inserting may move its buffer. The outer
        // vector was sized up front and does not grow, so the pointers stay valid until the image
        // is written.
        pointers.push_back(rows[size_t(y)].data());
    }
    // Given all rows at once, libpng goes through the interlace passes itself, so both layouts
    // share this call.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Sixteen-bit samples come out as their high byte, the value other decoders give, whether
// the file is interlaced or not.
TEST(ImageTest, SixteenBitPngsKeepTheirHighByte) {
    AutoreleaseScope scope;
    const int w = 9, h = 7;  // odd sizes leave some interlace passes short
    std::vector<uint16_t> samples;
    Bytes expected;
    for (int i = 0; i < w * h; ++i) {
        // The values separate keeping the high byte from rounding: the first red sample is 0x00FF,
        // whose high byte is 0 but which would round to 1. With 63 pixels none of the sums leaves
        // the 16-bit range; the largest red is 62 * 1000 + 255 = 62255.
        const uint16_t px[4] = {uint16_t(i * 1000 + 0x00FF), uint16_t(0x8000 + i), uint16_t(0xFFFF - i * 700),
                                0xFFFF};
        for (uint16_t v : px) {
            samples.push_back(v);
            expected.push_back(uint8_t(v >> 8));
        }
    }
    for (bool interlaced : {false, true}) {
        const Bytes png = EncodePng16(w, h, samples, interlaced);
        Image* img = Image::create();
        ASSERT_TRUE(img->initWithData(png.data(), png.size(), Image::PNG, 0, 0, 8, false)) << interlaced;
        ASSERT_EQ(img->width(), w);
        ASSERT_EQ(img->height(), h);
        EXPECT_EQ(Bytes(img->data(), img->data() + img->dataSize()), expected) << "interlaced " << interlaced;
    }
}

TEST(ImageTest, ATruncatedJpegIsRefused) {
    AutoreleaseScope scope;
    const Bytes jpg = EncodeJpeg(64, 64, 10, 200, 30);
    Image* img = Image::create();
    // The whole file has to decode first, so that the later refusal can only come from the cut.
    ASSERT_TRUE(img->initWithData(jpg.data(), jpg.size(), Image::JPG));
    const Bytes cut(jpg.begin(), jpg.begin() + long(jpg.size() * 2 / 3));
    EXPECT_FALSE(img->initWithData(cut.data(), cut.size(), Image::JPG));
    // The same object held 64 x 64 decoded pixels a moment ago; the failed call must have dropped
    // them too.
    EXPECT_EQ(img->dataSize(), 0u);
}

// The pixel budget is checked on the declared size, before a pixel buffer exists.
TEST(ImageTest, PicturesOverThePixelBudgetAreRefused) {
    AutoreleaseScope scope;
    EXPECT_EQ(Image::maxPixels(), 8192u * 8192u);
    // The device budget is the square of the side it is given, capped at the default: 4096 gives
    // 4096 squared, but 16384 still gives 8192 squared.
    EXPECT_EQ(Image::deviceMaxPixels(4096), 4096u * 4096u);
    EXPECT_EQ(Image::deviceMaxPixels(16384), 8192u * 8192u);
    const Bytes png = EncodePng(16, 16, Bytes(16 * 16 * 4, 9));
    const Bytes jpg = EncodeJpeg(16, 16, 1, 2, 3);
    const Bytes raw(16 * 16 * 4, 7);
    // Under the side limit, over the default budget; the header is followed by image data.
    Bytes huge = HugePngHeader(9000, 9000);
    const Bytes idat = {'I', 'D', 'A', 'T'};
    // An empty data chunk: length zero, then the type, then a checksum over the type alone.
    // libpng's header reading ends at the first such chunk, so the declared size can be judged.
    Put32BE(huge, 0);
    huge.insert(huge.end(), idat.begin(), idat.end());
    Put32BE(huge, uint32_t(crc32(0, idat.data(), uInt(idat.size()))));
    Image* img = Image::create();
    EXPECT_FALSE(img->initWithData(huge.data(), huge.size(), Image::PNG));
    // Checking the message ties the refusal to the budget; the file has no pixels, so it would
    // fail to decode anyway.
    EXPECT_NE(LastError().find("9000 x 9000 pixels is over the budget"), std::string::npos) << LastError();
    // 240 pixels, one row less than the 256 in each of the three pictures.
    Image::setMaxPixels(16 * 15);
    EXPECT_FALSE(img->initWithData(png.data(), png.size(), Image::PNG));
    EXPECT_FALSE(img->initWithData(jpg.data(), jpg.size(), Image::JPG));
    EXPECT_FALSE(img->initWithData(raw.data(), raw.size(), Image::RAW_DATA, 16, 16));
    // Exactly the size of the pictures: the budget itself is still allowed.
    Image::setMaxPixels(16 * 16);
    EXPECT_TRUE(img->initWithData(png.data(), png.size(), Image::PNG));
    EXPECT_TRUE(img->initWithData(jpg.data(), jpg.size(), Image::JPG));
    EXPECT_TRUE(img->initWithData(raw.data(), raw.size(), Image::RAW_DATA, 16, 16));
    // The budget is shared by all images, so it has to be put back for later tests. The checks
    // above are EXPECTs, which do not return early and skip this.
    Image::setMaxPixels(8192u * 8192u);
}

// --- PVR

void Put32LE(Bytes& b, uint32_t v) {
    // PVR fields are written lowest byte first, the reverse of PNG.
    for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(v >> s));
}

// Builds a version 3 container: 13 words, or 52 bytes, of header followed by the data. metaSize is
// only a claim in the header; metadata bytes must be supplied at the front of data, which lets a
// test claim more than there is.
Bytes PvrV3(const char* channels, const uint8_t bits[4], uint32_t w, uint32_t h, uint32_t levels, const Bytes& data,
            uint32_t metaSize = 0) {
    Bytes b;
    Put32LE(b, 0x03525650);
    Put32LE(b, 0);  // flags
    uint32_t names = 0, bitCounts = 0;
    // Channel letters are packed from the lowest byte up, with their bit counts in the same order
    // in the next word. For "rgb" the loop stops at the terminator and the fourth letter stays
    // zero.
    for (int i = 0; i < 4 && channels[i]; ++i) names |= uint32_t(uint8_t(channels[i])) << (8 * i);
    for (int i = 0; i < 4; ++i) bitCounts |= uint32_t(bits[i]) << (8 * i);
    Put32LE(b, names);
    Put32LE(b, bitCounts);
    Put32LE(b, 0);  // colour space
    Put32LE(b, 0);  // channel type
    // Height comes before width in this header, as it does in version 2.
    Put32LE(b, h);
    Put32LE(b, w);
    Put32LE(b, 1);  // depth
    Put32LE(b, 1);  // surfaces
    Put32LE(b, 1);  // faces
    Put32LE(b, levels);
    Put32LE(b, metaSize);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Builds a version 2 container. Its header also has 13 words, the first being its own length of
// 52, but the magic sits near the end, after eleven words, not at the start.
Bytes PvrV2(uint32_t type, uint32_t w, uint32_t h, const Bytes& data) {
    Bytes b;
    for (uint32_t v : {52u, h, w, 0u, type, uint32_t(data.size()), 16u, 0u, 0u, 0u, 0u}) Put32LE(b, v);
    b.insert(b.end(), {'P', 'V', 'R', '!'});
    Put32LE(b, 1);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Keeps the first n bytes; n must not exceed the length.
Bytes Cut(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + long(n)); }

const uint8_t kBits8888[4] = {8, 8, 8, 8};
const uint8_t kBits565[4] = {5, 6, 5, 0};
const uint8_t kCompressed[4] = {0, 0, 0, 0};

// Several refused cases miss by little, so that one check is tested at a time: 15 bytes where 2 x
// 2 x 4 = 16 are needed, or two levels needing 16 + 4 = 20 with only 16 present. Forty levels of 1
// x 1 do have their 160 bytes, so there the level count itself must be rejected.
TEST(PvrImageTest, ReadsUncompressedContainersAndRefusesTheRest) {
    const Bytes rgba2x2(16, 200);
    const Bytes rgba2x2Mips(16 + 4, 200);  // 2x2 and 1x1
    struct Case {
        const char* name;
        Bytes data;
        bool ok;
        PixelFormat format;
        int levels;
    } cases[] = {
        {"v3 rgba8888", PvrV3("rgba", kBits8888, 2, 2, 1, rgba2x2), true, PF_RGBA8888, 1},
        {"v3 with two levels", PvrV3("rgba", kBits8888, 2, 2, 2, rgba2x2Mips), true, PF_RGBA8888, 2},
        {"v3 rgb565", PvrV3("rgb", kBits565, 2, 2, 1, Bytes(8, 1)), true, PF_RGB565, 1},
        {"v3 metadata skipped", PvrV3("rgba", kBits8888, 1, 1, 1, Bytes(4 + 4, 1), 4), true, PF_RGBA8888, 1},
        {"v2 rgb565", PvrV2(0x13, 2, 2, Bytes(8, 1)), true, PF_RGB565, 1},
        {"v2 rgba8888", PvrV2(0x12, 1, 1, Bytes(4, 1)), true, PF_RGBA8888, 1},
        {"v3 compressed", PvrV3("", kCompressed, 4, 4, 1, Bytes(8, 0)), false, PF_NONE, 0},
        {"v2 pvrtc", PvrV2(0x18, 8, 8, Bytes(32, 0)), false, PF_NONE, 0},
        {"v3 data short", PvrV3("rgba", kBits8888, 2, 2, 1, Bytes(15, 0)), false, PF_NONE, 0},
        {"v3 levels past the data", PvrV3("rgba", kBits8888, 2, 2, 2, rgba2x2), false, PF_NONE, 0},
        {"v3 metadata past the end", PvrV3("rgba", kBits8888, 1, 1, 1, Bytes(4, 1), 1000), false, PF_NONE, 0},
        {"v3 too many levels", PvrV3("rgba", kBits8888, 1, 1, 40, Bytes(160, 1)), false, PF_NONE, 0},
        {"v3 zero width", PvrV3("rgba", kBits8888, 0, 2, 1, Bytes(16, 1)), false, PF_NONE, 0},
        {"header cut", Cut(PvrV3("rgba", kBits8888, 2, 2, 1, rgba2x2), 40), false, PF_NONE, 0},
        {"no magic", Bytes(64, 7), false, PF_NONE, 0},
    };
    for (const Case& c : cases) {
        AutoreleaseScope scope;
        PvrImage* pvr = PvrImage::create();
        EXPECT_EQ(pvr->initWithData(c.data.data(), c.data.size()), c.ok) << c.name;
        // After a refusal the object must report no format and no levels, so these checks run for
        // failed cases as well.
        EXPECT_EQ(pvr->format(), c.format) << c.name;
        EXPECT_EQ(pvr->levelCount(), c.levels) << c.name;
    }
}

// --- textures (GL)

class TextureTest : public GlTest {};

TEST_F(TextureTest, FromImageFromPvrAndFromRawPixels) {
    Image* img = Image::create();
    ASSERT_TRUE(img->initWithData(SamplePng().data(), SamplePng().size(), Image::PNG));
    Texture* fromImage = Texture::create();
    ASSERT_TRUE(fromImage->initWithImage(*img));
    EXPECT_EQ(fromImage->contentSize(), Size(2, 1));
    EXPECT_EQ(fromImage->pixelsWide(), 2);
    EXPECT_TRUE(fromImage->hasPremultipliedAlpha());
    EXPECT_EQ(fromImage->pixelFormat(), PF_RGBA8888);

    // A 1x1 opaque green PVR drawn big.
    const Bytes green = {0, 255, 0, 255};
    PvrImage* pvr = PvrImage::create();
    // The length is the 52-byte header plus the four bytes of the single texel.
    ASSERT_TRUE(pvr->initWithData(PvrV3("rgba", kBits8888, 1, 1, 1, green).data(), 52 + 4));
    Texture* fromPvr = Texture::create();
    ASSERT_TRUE(fromPvr->initWithPvr(*pvr));
    Sprite* s = Sprite::createWithTexture(fromPvr);
    s->setPosition(8, 8);
    s->setScale(8);
    s->visit();
    EXPECT_PIXEL("pvr texel", 8, 8, kGreen);

    Texture* bad = Texture::create();
    EXPECT_FALSE(bad->initWithData(green.data(), PF_RGBA8888, 0, 1, Size(1, 1)));
    // The value 10 is refused here, where pixels have to be uploaded, though a wrapped texture may
    // carry it as a mere tag.
    EXPECT_FALSE(bad->initWithData(green.data(), PixelFormat(10), 1, 1, Size(1, 1)));
    // Neither failed call may leave a GL texture name behind.
    EXPECT_EQ(bad->name(), 0u);
}

TEST_F(TextureTest, WrappedNameIsOwnedAndTagsAreKept) {
    GLuint name = 0;
    glGenTextures(1, &name);
    // GL reports a generated name as a texture only after its first bind. Without this the closing
    // glIsTexture check would pass even if nothing had been deleted.
    BindTexture2D(name);
    const uint8_t px[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    {
        // Its end drops the last reference to the texture, which must then delete the GL name it
        // took over.
        AutoreleaseScope scope;
        Texture* t = Texture::create();
        ASSERT_TRUE(t->initWithName(name, 10, 30, 20, Size(30, 20)));
        EXPECT_EQ(t->pixelFormat(), 10);
        EXPECT_EQ(t->formatCode(), 0);
        EXPECT_EQ(t->memorySize(), 0);
        t->setFormatCode(0x8D64);
        t->setMemorySize(4096);
        EXPECT_EQ(t->formatCode(), 0x8D64);
        EXPECT_EQ(t->memorySize(), 4096);
        // Zero is GL's name for no texture, so there is nothing to take over.
        EXPECT_FALSE(Texture::create()->initWithName(0, 10, 1, 1, Size(1, 1)));
    }
    EXPECT_EQ(glIsTexture(name), GL_FALSE) << "released with its texture";
}

TEST_F(TextureTest, BindCacheFollowsDirectGlBinds) {
    Texture* a = SolidTexture(1, 1, kRed);
    Texture* b = SolidTexture(1, 1, kBlue);
    GLint bound = 0;
    BindTexture2D(a->name(), 0);
    glBindTexture(GL_TEXTURE_2D, b->name());  // behind the engine's back
    // A cache that only remembered its own last bind would take a as still bound and skip the
    // call, leaving b in place.
    BindTexture2D(a->name(), 0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), a->name());

    // Another unit, then a draw on unit 0 still shows its own texture.
    BindTexture2D(b->name(), 1);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // Binding on another unit leaves that unit active, which later GL calls have to reckon with.
    EXPECT_EQ(GLuint(active), GLuint(GL_TEXTURE1));
    glActiveTexture(GL_TEXTURE0);
    // Leaves the wrong texture on unit 0, so the sprite comes out red only if the draw binds its
    // own.
    glBindTexture(GL_TEXTURE_2D, b->name());
    Sprite* s = Sprite::createWithTexture(a);
    s->setPosition(8, 8);
    s->setScale(8);
    s->visit();
    EXPECT_PIXEL("drawn with its own texture", 8, 8, kRed);
}

}  // namespace
