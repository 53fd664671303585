#include "Engine/Image.h"

#include <png.h>
// libjpeg needs FILE and size_t declared before its header.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "Gl/EngineLog.h"

namespace engine {

namespace {

// Images larger than this (per side) are refused before any allocation.
constexpr unsigned kMaxSide = 16384;

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void JpegFail(j_common_ptr cinfo) {
    JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
    longjmp(err->jump, 1);
}

void JpegSilent(j_common_ptr) {}

}  // namespace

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
        if (bitsPerComponent == 8 && width > 0 && height > 0 && unsigned(width) <= kMaxSide &&
            unsigned(height) <= kMaxSide && size >= size_t(width) * size_t(height) * 4) {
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
    if (!ok) {
        m_pixels.clear();
        m_width = m_height = 0;
        m_hasAlpha = false;
        return false;
    }
    if (premultiply && m_hasAlpha) this->premultiply();
    return true;
}

bool Image::decodePng(const uint8_t* data, size_t size) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return false;
    }
    m_hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0 || (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    image.format = PNG_FORMAT_RGBA;
    m_pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, m_pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    m_width = int(image.width);
    m_height = int(image.height);
    return true;
}

bool Image::decodeJpeg(const uint8_t* data, size_t size) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.output_message = JpegSilent;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxSide ||
        cinfo.image_height > kMaxSide) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const size_t w = cinfo.output_width, h = cinfo.output_height;
    m_pixels.assign(w * h * 4, 255);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Read RGB into the front of the row, then spread it to RGBA from the back.
        uint8_t* out = m_pixels.data() + size_t(cinfo.output_scanline) * w * 4;
        JSAMPROW row = out;
        jpeg_read_scanlines(&cinfo, &row, 1);
        for (size_t x = w; x-- > 0;) {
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
        for (int c = 0; c < 3; ++c) m_pixels[i + c] = uint8_t((m_pixels[i + c] * a + 127) / 255);
    }
    m_premultiplied = true;
}

}  // namespace engine
