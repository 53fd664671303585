#pragma once
// Test pictures encoded in memory: PNG through libpng, JPEG through libjpeg. Users link
// PNG::PNG and JPEG::JPEG.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace testimage {

typedef std::vector<uint8_t> Bytes;

// w x h RGBA pixels, top row first.
inline Bytes EncodePng(int w, int h, const Bytes& rgba) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// h rows of one row's samples (`components` a pixel, in `given` colours), stored by libjpeg
// as `stored` at `quality`.
inline Bytes EncodeJpegRows(int w, int h, const Bytes& row, int components, J_COLOR_SPACE given,
                            J_COLOR_SPACE stored, int quality) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = given;
    jpeg_set_defaults(&c);
    if (stored != given) jpeg_set_colorspace(&c, stored);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    Bytes line = row;
    while (c.next_scanline < c.image_height) {
        JSAMPROW p = line.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

// w x h pixels of one colour.
inline Bytes EncodeJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Bytes row;
    for (int x = 0; x < w; ++x) row.insert(row.end(), {r, g, b});
    return EncodeJpegRows(w, h, row, 3, JCS_RGB, JCS_YCbCr, 95);
}

}  // namespace testimage
