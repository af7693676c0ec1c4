/*
 * Holds decoded images as rows of packed 32-bit RGBA pixels. Decode reads a file of at most
 * kMaxBytes, and DecodeMemory checks the header's size before stb decodes the pixels. The RGBA
 * bytes are copied into pixels_. A failure returns an empty Image and, when error is given, a
 * reason. EncodePNG and SavePNG write the pixels back out through stb, with bounds-checked pixel
 * access and a vertical flip alongside.
 */
#include "platform/image.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>

// The one translation unit that holds the stb image implementations.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STBI_MAX_DIMENSIONS 16384
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

// The memcpy in DecodeMemory turns byte order R,G,B,A into a uint32_t with red in the low byte
// only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixels are packed with red in the low byte");

namespace plat {
namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// The product is taken in 64 bits, so even two sides near INT_MAX cannot overflow before the
// comparison with kMaxBytes.
bool SizeAllowed(int w, int h) {
    if (w <= 0 || h <= 0 || w > Image::kMaxSide || h > Image::kMaxSide) return false;
    return uint64_t(w) * uint64_t(h) * 4u <= Image::kMaxBytes;
}

// Largest encoded file we read; a file beyond this cannot hold an image under the cap.
constexpr uint64_t kMaxFileBytes = Image::kMaxBytes;

// This is stb's write callback: each chunk of PNG bytes is appended to the vector passed as
// context.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    if (size > 0) {
        const auto* p = static_cast<const uint8_t*>(data);
        out->insert(out->end(), p, p + size);
    }
}

}  // namespace

// A size that is not allowed leaves the image empty.
Image::Image(int width, int height, uint32_t fill) {
    if (!SizeAllowed(width, height)) return;
    width_ = width;
    height_ = height;
    pixels_.assign(size_t(width) * size_t(height), fill);
}

Image Image::Decode(const std::string& path, std::string* error) {
    // Opening at the end makes tellg give the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        SetError(error, "cannot open " + path);
        return Image();
    }
    const std::streamoff end = in.tellg();
    // tellg returns -1 when it fails.
    if (end < 0 || uint64_t(end) > kMaxFileBytes) {
        SetError(error, "file too large or unreadable: " + path);
        return Image();
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(end));
    in.seekg(0);
    // An empty file skips the read; DecodeMemory then reports "no image data".
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        SetError(error, "cannot read " + path);
        return Image();
    }
    return DecodeMemory(bytes.data(), bytes.size(), error);
}

Image Image::DecodeMemory(const void* data, size_t size, std::string* error) {
    if (data == nullptr || size == 0) {
        SetError(error, "no image data");
        return Image();
    }
    // stb takes the length as an int.
    if (size > size_t(INT_MAX)) {
        SetError(error, "image data too large");
        return Image();
    }
    const auto* bytes = static_cast<const stbi_uc*>(data);
    int w = 0, h = 0, comp = 0;
    // Only the header is read here, so an oversized image is refused before any pixel memory is
    // allocated.
    if (!stbi_info_from_memory(bytes, int(size), &w, &h, &comp)) {
        const char* why = stbi_failure_reason();
        SetError(error, std::string("undecodable image: ") + (why ? why : "unknown format"));
        return Image();
    }
    if (!SizeAllowed(w, h)) {
        SetError(error, "image size " + std::to_string(w) + "x" + std::to_string(h) + " exceeds the limit");
        return Image();
    }
    // Requesting 4 channels makes stb return RGBA whatever comp the file has; w and h are
    // overwritten with the size it loaded.
    stbi_uc* pixels = stbi_load_from_memory(bytes, int(size), &w, &h, &comp, 4);
    if (pixels == nullptr) {
        const char* why = stbi_failure_reason();
        SetError(error, std::string("undecodable image: ") + (why ? why : "unknown"));
        return Image();
    }
    Image image;
    // Animated formats may report a different size on load than on info.
    if (SizeAllowed(w, h)) {
        image.width_ = w;
        image.height_ = h;
        image.pixels_.resize(size_t(w) * size_t(h));
        std::memcpy(image.pixels_.data(), pixels, image.pixels_.size() * 4);
    } else {
        // The image stays empty here, but the stb pixels are still freed below.
        SetError(error, "image size exceeds the limit");
    }
    stbi_image_free(pixels);
    return image;
}

uint32_t Image::GetPixel(int x, int y) const {
    // A pixel outside the image reads as 0.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void Image::SetPixel(int x, int y, uint32_t rgba) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[size_t(y) * size_t(width_) + size_t(x)] = rgba;
}

std::vector<uint8_t> Image::EncodePNG() const {
    std::vector<uint8_t> out;
    if (IsEmpty()) return out;
    // The stride is width_ * 4 bytes per row. A failed encode returns an empty vector, as an empty
    // image does.
    if (!stbi_write_png_to_func(AppendBytes, &out, width_, height_, 4, pixels_.data(), width_ * 4))
        out.clear();
    return out;
}

bool Image::SavePNG(const std::string& path, std::string* error) const {
    if (IsEmpty()) {
        SetError(error, "empty image");
        return false;
    }
    const std::vector<uint8_t> png = EncodePNG();
    if (png.empty()) {
        SetError(error, "PNG encoding failed");
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        SetError(error, "cannot write " + path);
        return false;
    }
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose is checked too, since buffered bytes may only fail to write when the file is closed.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        SetError(error, "cannot write " + path);
        return false;
    }
    return true;
}

void Image::FlipVertical() {
    if (IsEmpty()) return;
    const size_t w = size_t(width_);
    // Rows are swapped in pairs from the outside in. With height 5, rows 0 and 4 swap, then 1 and
    // 3, and the middle row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        std::swap_ranges(pixels_.begin() + ptrdiff_t(size_t(y) * w),
                         pixels_.begin() + ptrdiff_t(size_t(y + 1) * w),
                         pixels_.begin() + ptrdiff_t(size_t(height_ - 1 - y) * w));
    }
}

}  // namespace plat
