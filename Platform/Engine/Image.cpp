/*
 * Turns PNG, JPEG or raw bytes into one RGBA buffer with 8 bits per component. initWithData resets
 * the image, picks a decoder by format code or by sniffing, and multiplies colours by alpha last.
 * Both libraries report errors by jumping back to a setjmp point in the decoder, which frees the
 * library state and returns false. The pixel budget is shared by all images and is checked before
 * the pixel buffer is made.
 */
#include "Engine/Image.h"

#include <png.h>
// libjpeg needs FILE and size_t declared before its header.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>

#include "Gl/EngineLog.h"

namespace engine {

namespace {

// Images larger than this (per side) are refused before any allocation.
constexpr unsigned kMaxSide = 16384;

// 67108864 pixels, which at 4 bytes each is 256 MiB. The budget limits the area and not the shape:
// 16384 x 4096 is the same count and still passes.
constexpr uint64_t kLargestBudget = uint64_t(8192) * 8192;
uint64_t g_maxPixels = kLargestBudget;

// The side limit comes first, so the product is at most 16384 x 16384 and cannot overflow. Only a
// picture over the budget is logged; a zero or overlong side is refused silently.
bool WithinBudget(uint64_t width, uint64_t height) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    if (width * height <= g_maxPixels) return true;
    LogError("image of %llu x %llu pixels is over the budget of %llu pixels, refused",
                   static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                   static_cast<unsigned long long>(g_maxPixels));
    return false;
}

// mgr must stay the first member: libjpeg only knows the jpeg_error_mgr pointer, and JpegFail
// casts it back to the whole struct to reach jump.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// libjpeg requires that its error_exit handler does not return, so this jumps to the setjmp in
// decodeJpeg.
void JpegFail(j_common_ptr cinfo) {
    JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
    longjmp(err->jump, 1);
}

void JpegSilent(j_common_ptr) {}

// libjpeg fills a picture whose data ends early with grey and only warns: that is a failure.
void JpegWarning(j_common_ptr cinfo, int level) {
    // Negative levels are warnings and the others are trace messages. Warnings other than the
    // early end of data are ignored and decoding goes on.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) JpegFail(cinfo);
}

struct PngInput {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void PngRead(png_structp png, png_bytep out, png_size_t length) {
    PngInput* in = static_cast<PngInput*>(png_get_io_ptr(png));
    // at never passes size, so the subtraction cannot wrap. png_error does not return, so the copy
    // below runs only when all the bytes are there.
    if (length > in->size - in->at) png_error(png, "read past the end of the data");
    memcpy(out, in->data + in->at, length);
    in->at += length;
}

void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void PngSilent(png_structp, png_const_charp) {}

}  // namespace

void Image::setMaxPixels(uint64_t pixels) { g_maxPixels = pixels; }

uint64_t Image::maxPixels() { return g_maxPixels; }

// A limit of 4096 gives 16777216 pixels, while 16384 is capped at the largest budget. A size of 0
// or less counts as unknown and also gives the largest budget.
uint64_t Image::deviceMaxPixels(int maxTextureSize) {
    if (maxTextureSize <= 0) return kLargestBudget;
    const uint64_t side = uint64_t(maxTextureSize);
    return side * side < kLargestBudget ? side * side : kLargestBudget;
}

Image* Image::create() {
    Image* img = new Image();
    img->autorelease();
    return img;
}

Image::Format Image::Sniff(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size > 8 && memcmp(p, kPng, 8) == 0) return PNG;
    if (size >= 2 && ((p[0] == 'I' && p[1] == 'I') || (p[0] == 'M' && p[1] == 'M'))) return TIFF;
    if (size > 2 && p[0] == 0xFF && p[1] == 0xD8) return JPG;
    return UNKNOWN;
}

bool Image::initWithData(const void* data, size_t size, int format, int width, int height, int bitsPerComponent,
                         bool premultiply) {
    m_pixels.clear();
    m_width = m_height = 0;
    m_hasAlpha = m_premultiplied = false;
    if (!data || size == 0) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Known codes are taken at their word, so a PNG passed as JPG fails instead of being sniffed.
    // Sniff never answers RAW_DATA; raw pixels must be asked for.
    if (format < JPG || format > RAW_DATA) format = Sniff(data, size);

    bool ok = false;
    switch (format) {
    case PNG:
        ok = decodePng(bytes, size);
        break;
    case JPG:
        ok = decodeJpeg(bytes, size);
        break;
    case RAW_DATA:
        if (bitsPerComponent == 8 && width > 0 && height > 0 && WithinBudget(uint64_t(width), uint64_t(height)) &&
            size >= size_t(width) * size_t(height) * 4) {
            m_width = width;
            m_height = height;
            m_hasAlpha = true;
            m_pixels.assign(bytes, bytes + size_t(width) * size_t(height) * 4);
            ok = true;
        }
        break;
    default:  // TIFF, WebP and unrecognised data
        break;
    }
    // A decoder can fail after it has set m_hasAlpha or filled some rows, so everything is cleared
    // here to keep a failed image empty.
    if (!ok) {
        m_pixels.clear();
        m_width = m_height = 0;
        m_hasAlpha = false;
        return false;
    }
    if (premultiply && m_hasAlpha) this->premultiply();
    return true;
}

// libpng's classic reader: 16-bit samples keep their high byte, as other decoders give
// them, and interlaced pictures of any depth are assembled by libpng.
bool Image::decodePng(const uint8_t* data, size_t size) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngSilent);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngInput in{data, size, 0};
    // Any libpng error below, including one raised by PngRead, comes back here with a nonzero
    // value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &in, PngRead);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!WithinBudget(width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const int colorType = png_get_color_type(png, info);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Every palette picture counts as having alpha, even without a tRNS chunk. Its pixels then get
    // alpha 255, which premultiply leaves unchanged.
    m_hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || colorType == PNG_COLOR_TYPE_PALETTE || hasTrns;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte to pixels that have none; libpng skips it where an alpha channel
    // exists.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // An interlaced picture takes 7 passes, others take 1. Each pass runs over all rows and adds
    // its pixels to those already there, so the buffer must be kept between passes.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row reads below step by width * 4 bytes, so any other row size would write outside the
    // intended row.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row layout");
    m_pixels.resize(size_t(width) * height * 4);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, m_pixels.data() + size_t(y) * width * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    m_width = int(width);
    m_height = int(height);
    return true;
}

bool Image::decodeJpeg(const uint8_t* data, size_t size) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.output_message = JpegSilent;
    err.mgr.emit_message = JpegWarning;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!WithinBudget(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // libjpeg converts four-channel pictures only to CMYK: they are read so and turned into
    // RGB here. With an Adobe marker the values are stored inverted (255 is no ink).
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool inverted = cinfo.saw_Adobe_marker;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // Each row has room for 4 bytes per pixel: CMYK fills it, and RGB uses the first three
    // quarters until it is spread out.
    if (cinfo.output_components != (cmyk ? 4 : 3)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const size_t w = cinfo.output_width, h = cinfo.output_height;
    m_pixels.assign(w * h * 4, 255);
    while (cinfo.output_scanline < cinfo.output_height) {
        uint8_t* out = m_pixels.data() + size_t(cinfo.output_scanline) * w * 4;
        JSAMPROW row = out;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            for (size_t x = 0; x < w; ++x) {
                uint8_t* p = out + x * 4;
                // What each ink leaves of the light: 255 - ink.
                const unsigned k = inverted ? p[3] : 255u - p[3];
                for (int c = 0; c < 3; ++c) {
                    // Adding 127 rounds to the nearest value: light 200 with k 128 gives (25600 +
                    // 127) / 255 = 100.
                    const unsigned light = inverted ? p[c] : 255u - p[c];
                    p[c] = uint8_t((light * k + 127) / 255);
                }
                p[3] = 255;
            }
            continue;
        }
        // Read RGB into the front of the row, then spread it to RGBA from the back.
        for (size_t x = w; x-- > 0;) {
            // Going from the last pixel and from component 2 down to 0 keeps unread bytes intact.
            // For x = 1, byte 5 moves to 6, 4 to 5 and 3 to 4; the reverse order would overwrite
            // byte 4 before it is read.
            out[x * 4 + 2] = out[x * 3 + 2];
            out[x * 4 + 1] = out[x * 3 + 1];
            out[x * 4 + 0] = out[x * 3 + 0];
            out[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    m_width = int(w);
    m_height = int(h);
    m_hasAlpha = false;
    return true;
}

void Image::premultiply() {
    for (size_t i = 0; i + 3 < m_pixels.size(); i += 4) {
        const unsigned a = m_pixels[i + 3];
        // Rounds to nearest, so alpha 255 keeps a colour exactly and alpha 0 makes it 0.
        for (int c = 0; c < 3; ++c) m_pixels[i + c] = uint8_t((m_pixels[i + c] * a + 127) / 255);
    }
    m_premultiplied = true;
}

}  // namespace engine
