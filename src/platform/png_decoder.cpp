/*
 * Detects PNG data and decodes it with libpng's simplified API into one 32-bit RGBA value per
 * pixel, checking the size limits before the pixel buffer is allocated.
 */
#include <png.h>

#include <cstring>

#include "platform/image.h"
#include "platform/image_decoders.h"

namespace plat {

namespace {

// Deflate expands at most 1032 times and a pixel takes at least one bit.
constexpr uint64_t kPngPixelsPerByte = 1032 * 8;

// The simplified API needs a zeroed struct with its version set before it can read; the destructor
// frees libpng's state on every return path.
struct PngImage {
    png_image image;
    PngImage() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

}  // namespace

// Inputs shorter than the 8-byte signature are rejected without calling libpng.
bool IsPng(std::span<const uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

bool DecodePng(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error) {
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size())) {
        error = std::string("undecodable PNG: ") + png.image.message;
        return false;
    }
    // Checked while the values are still unsigned, so the int casts below cannot overflow.
    if (png.image.width > uint32_t(Image::kMaxSide) || png.image.height > uint32_t(Image::kMaxSide)) {
        error = "image size " + std::to_string(png.image.width) + "x" + std::to_string(png.image.height) +
                " exceeds the limit";
        return false;
    }
    const int w = static_cast<int>(png.image.width), h = static_cast<int>(png.image.height);
    // When this refuses, the function returns before the w*h buffer is allocated.
    if (!DecodeSizeAllowed(w, h, bytes.size(), kPngPixelsPerByte, error)) return false;
    // Set between begin and finish, which makes libpng convert any stored format to 8-bit RGBA.
    png.image.format = PNG_FORMAT_RGBA;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    // The row stride is w*4 bytes, one uint32_t per pixel; passing null for the background and
    // colormap leaves both at libpng's defaults.
    if (!png_image_finish_read(&png.image, nullptr, pixels.data(), w * 4, nullptr)) {
        error = std::string("undecodable PNG: ") + png.image.message;
        return false;
    }
    // out is only written on success and stays untouched on every failure.
    out.width = w;
    out.height = h;
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace plat
