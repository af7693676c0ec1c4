/*
 * Reads encoded pictures from a file or from memory into RGBA8 pixels, lets callers read and
 * change single pixels or flip the rows, and writes the result back as a PNG. Decode loads the
 * whole file within the byte cap and passes it to DecodeMemory, which picks a decoder by the
 * header's signature. A decoded result is kept only if its size passes SizeAllowed and its pixel
 * count matches width times height. Any failure gives an empty 0 x 0 image and, when asked, a
 * reason.
 */
#include "platform/image/image.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/image/image_decoders.h"
#include "platform/system/replace_file.h"

// The PNG writer for screenshots; decoding goes through image_decoders.h. stb is a system include, so its
// own warnings do not count.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

// The PNG writer and Bytes() read each uint32_t pixel as the bytes R, G, B, A, which only holds
// when the low byte comes first in memory.
static_assert(std::endian::native == std::endian::little, "pixels are packed with red in the low byte");

namespace plat {
namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// The product is taken in 64 bits so that large sides cannot overflow int. For example, 8192 x
// 8192 x 4 is exactly kMaxBytes and passes, while 16384 x 16384 x 4 is four times that and is
// refused.
bool SizeAllowed(int w, int h) {
    if (w <= 0 || h <= 0 || w > Image::kMaxSide || h > Image::kMaxSide) return false;
    return uint64_t(w) * uint64_t(h) * 4u <= Image::kMaxBytes;
}

// Largest encoded file we read; a file beyond this cannot hold an image under the cap.
constexpr uint64_t kMaxFileBytes = Image::kMaxBytes;

// The PNG writer may call this several times, and each call appends its chunk to the vector passed
// as context.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    if (size > 0) {
        const auto* p = static_cast<const uint8_t*>(data);
        out->insert(out->end(), p, p + size);
    }
}

}  // namespace

// A refused size leaves the default 0 x 0 state with no pixel memory taken.
Image::Image(int width, int height, uint32_t fill) {
    if (!SizeAllowed(width, height)) return;
    width_ = width;
    height_ = height;
    pixels_.assign(size_t(width) * size_t(height), fill);
}

Image Image::Decode(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        SetError(error, "cannot open " + path);
        return Image();
    }
    // The stream was opened at its end, so tellg gives the file length; a negative value means the
    // length is unknown.
    const std::streamoff end = in.tellg();
    if (end < 0 || uint64_t(end) > kMaxFileBytes) {
        SetError(error, "file too large or unreadable: " + path);
        return Image();
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(end));
    in.seekg(0);
    // An empty file skips the read, and DecodeMemory then reports it as having no image data.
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
    const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data), size);
    DecodedPixels decoded;
    std::string why;
    bool ok = false;
    // TGA has no signature, so it is tried only after every format that has one.
    if (IsPng(bytes))
        ok = DecodePng(bytes, decoded, why);
    else if (IsJpeg(bytes))
        ok = DecodeJpeg(bytes, decoded, why);
    else if (IsBmp(bytes))
        ok = DecodeBmp(bytes, decoded, why);
    else if (IsGif(bytes))
        ok = DecodeGif(bytes, decoded, why);
    else if (IsTga(bytes))
        ok = DecodeTga(bytes, decoded, why);
    else
        why = "undecodable image: unknown format";
    // The pixel count is checked again here because GetPixel, SetPixel and FlipVertical index
    // pixels_ on the assumption that it holds exactly width times height entries.
    if (!ok || !SizeAllowed(decoded.width, decoded.height) ||
        decoded.pixels.size() != size_t(decoded.width) * size_t(decoded.height)) {
        SetError(error, why.empty() ? "undecodable image" : why);
        return Image();
    }
    Image image;
    image.width_ = decoded.width;
    image.height_ = decoded.height;
    image.pixels_ = std::move(decoded.pixels);
    return image;
}

bool DecodeSizeAllowed(int width, int height, uint64_t inputBytes, uint64_t pixelsPerByte,
                       std::string& error) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (!SizeAllowed(width, height)) {
        error = "image size " + size + " exceeds the limit";
        return false;
    }
    // The division truncates, and pixelsPerByte must not be zero. For example, 4096 x 4096 pixels
    // at 512 pixels a byte needs at least 32768 input bytes.
    if (uint64_t(width) * uint64_t(height) / pixelsPerByte > inputBytes) {
        error = "image size " + size + " is more than " + std::to_string(inputBytes) + " bytes can hold";
        return false;
    }
    return true;
}

uint32_t Image::GetPixel(int x, int y) const {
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
    // Whole or not at all: never a cut picture under the name.
    const std::string failure = ReplaceFile(path, png);
    if (!failure.empty()) {
        SetError(error, failure);
        return false;
    }
    return true;
}

void Image::FlipVertical() {
    if (IsEmpty()) return;
    const size_t w = size_t(width_);
    // Only the top half of the rows is swapped with the bottom half. With a height of 5, rows 0
    // and 4 swap, rows 1 and 3 swap, and row 2 stays where it is.
    for (int y = 0; y < height_ / 2; ++y) {
        std::swap_ranges(pixels_.begin() + ptrdiff_t(size_t(y) * w),
                         pixels_.begin() + ptrdiff_t(size_t(y + 1) * w),
                         pixels_.begin() + ptrdiff_t(size_t(height_ - 1 - y) * w));
    }
}

}  // namespace plat
