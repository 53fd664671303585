// Four-channel JPEGs (CMYK and YCCK), written by libjpeg's own encoder, read as RGB.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Image.h"
#include "Engine/Ref.h"
#include "support/ImageEncoders.h"

using namespace engine;

namespace {

using testimage::Bytes;

// A four-channel JPEG written by libjpeg's own encoder, as a print tool writes one: an
// Adobe marker and inverted ink values (255 is no ink), stored as CMYK or as YCCK.
Bytes EncodeCmykJpeg(int w, int h, const std::vector<std::array<uint8_t, 4>>& inks, J_COLOR_SPACE stored) {
    Bytes row;
    for (int x = 0; x < w; ++x)
        for (uint8_t v : inks[size_t(x) % inks.size()]) row.push_back(uint8_t(255 - v));
    return testimage::EncodeJpegRows(w, h, row, 4, JCS_CMYK, stored, 100);
}

TEST(ImageCmykTest, CmykAndYcckJpegsAreReadAsRgb) {
    AutoreleaseScope scope;
    // Ink (C, M, Y, K) and the RGB it shows: R = (255 - C) * (255 - K) / 255 and so on.
    struct Case {
        std::array<uint8_t, 4> ink;
        std::array<int, 3> rgb;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {255, 255, 255}},     {{0, 255, 255, 0}, {255, 0, 0}},  {{255, 0, 255, 0}, {0, 255, 0}},
        {{255, 255, 0, 0}, {0, 0, 255}},     {{0, 0, 0, 255}, {0, 0, 0}},      {{0, 0, 0, 128}, {127, 127, 127}},
        {{128, 64, 0, 51}, {102, 153, 204}},
    };
    for (J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(int(stored)) + " ink " + std::to_string(c.ink[0]) + "," +
                         std::to_string(c.ink[1]) + "," + std::to_string(c.ink[2]) + "," + std::to_string(c.ink[3]));
            const Bytes jpg = EncodeCmykJpeg(16, 8, {c.ink}, stored);
            Image* img = Image::create();
            for (int format : {int(Image::JPG), int(Image::UNKNOWN)}) {
                ASSERT_TRUE(img->initWithData(jpg.data(), jpg.size(), format));
                ASSERT_EQ(16, img->width());
                ASSERT_EQ(8, img->height());
                ASSERT_EQ(16u * 8u * 4u, img->dataSize());
                EXPECT_FALSE(img->hasAlpha());
                for (size_t p = 0; p < img->dataSize(); p += 4) {
                    for (int k = 0; k < 3; ++k) ASSERT_NEAR(c.rgb[size_t(k)], img->data()[p + size_t(k)], 3) << p;
                    ASSERT_EQ(255, img->data()[p + 3]);
                }
            }
        }
    }
}

}  // namespace
