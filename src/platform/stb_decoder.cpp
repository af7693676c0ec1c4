// stb_image with only the formats no maintained system library covers here; PNG and JPEG go through
// libpng and libjpeg-turbo, BMP through SDL, and every other stb format stays out of the build.
#include <climits>
#include <cstring>

#include "platform/image.h"
#include "platform/image_decoders.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace plat {

namespace {

// Pixels one input byte can stand for: a run-length TGA packet of two bytes repeats a pixel 128 times; a
// GIF code of 12 bits stands for up to 4096 pixels, and a frame smaller than its screen leaves the rest of
// the screen to the background.
constexpr uint64_t kPixelsPerByte = 4096;

}  // namespace

bool DecodeGifTga(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error) {
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) {
        error = "image data too large";
        return false;
    }
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &comp)) {
        error = "undecodable image: unknown format";
        return false;
    }
    const uint64_t perByte = kPixelsPerByte;
    if (!DecodeSizeAllowed(w, h, bytes.size(), perByte, error)) return false;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &comp, 4);
    if (pixels == nullptr) {
        const char* why = stbi_failure_reason();
        error = std::string("undecodable image: ") + (why ? why : "unknown");
        return false;
    }
    // An animated GIF may report another size on load than on info.
    const bool ok = DecodeSizeAllowed(w, h, bytes.size(), perByte, error);
    if (ok) {
        out.width = w;
        out.height = h;
        out.pixels.resize(size_t(w) * size_t(h));
        std::memcpy(out.pixels.data(), pixels, out.pixels.size() * 4);
    }
    stbi_image_free(pixels);
    return ok;
}

}  // namespace plat
