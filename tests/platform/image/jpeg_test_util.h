// What the JPEG decoder's tests share: flat pictures written by the system libjpeg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace jpegtest {

/// A w x h JPEG whose every pixel is `pixel` (one sample per component of `space`: 3 for JCS_RGB, 4 for
/// JCS_CMYK), at `quality`. `configure` changes the compressor's settings after their defaults (the colour
/// space it stores, Adobe's marker).
inline std::vector<uint8_t> EncodeFlatJpeg(int w, int h, J_COLOR_SPACE space,
                                           const std::vector<uint8_t>& pixel, int quality,
                                           const std::function<void(jpeg_compress_struct&)>& configure = {}) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = int(pixel.size());
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    if (configure) configure(info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row;
    for (int x = 0; x < w; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

}  // namespace jpegtest
