// What the JPEG decoder's tests share: pictures written by the system libjpeg.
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

using JpegSettings = std::function<void(jpeg_compress_struct&)>;

/// A w x h JPEG of `components` samples a pixel in `space` (1 for JCS_GRAYSCALE, 3 for JCS_RGB, 4 for
/// JCS_CMYK) at `quality`; fillRow(y, row) writes row y's samples (the row keeps what the last call left).
/// `configure` changes the compressor's settings after their defaults (the colour space it stores, Adobe's
/// marker, a progressive scan script).
inline std::vector<uint8_t> EncodeJpegRows(
    int w, int h, J_COLOR_SPACE space, int components,
    const std::function<void(int y, std::vector<uint8_t>& row)>& fillRow, int quality,
    const JpegSettings& configure = {}) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    if (configure) configure(info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(w) * size_t(components));
    while (info.next_scanline < info.image_height) {
        fillRow(int(info.next_scanline), row);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

/// The same with sample(x, y, c) for each sample.
inline std::vector<uint8_t> EncodeJpeg(int w, int h, J_COLOR_SPACE space, int components,
                                       const std::function<uint8_t(int x, int y, int c)>& sample, int quality,
                                       const JpegSettings& configure = {}) {
    auto fill = [&](int y, std::vector<uint8_t>& row) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c) row[size_t(x * components + c)] = sample(x, y, c);
    };
    return EncodeJpegRows(w, h, space, components, fill, quality, configure);
}

/// A w x h JPEG whose every pixel is `pixel` (one sample per component of `space`).
inline std::vector<uint8_t> EncodeFlatJpeg(int w, int h, J_COLOR_SPACE space,
                                           const std::vector<uint8_t>& pixel, int quality,
                                           const JpegSettings& configure = {}) {
    auto fill = [&pixel](int y, std::vector<uint8_t>& row) {
        if (y != 0) return;
        for (size_t i = 0; i < row.size(); ++i) row[i] = pixel[i % pixel.size()];
    };
    return EncodeJpegRows(w, h, space, int(pixel.size()), fill, quality, configure);
}

}  // namespace jpegtest
