#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Decoded RGBA8 pixels, row by row from the top. A pixel is one uint32_t with
// red in the low byte (bytes R, G, B, A in memory). An image that failed to
// decode is empty (0 x 0).
class Image {
public:
    // Decoding refuses anything larger, before any pixel memory is taken.
    static constexpr int kMaxSide = 16384;
    static constexpr uint64_t kMaxBytes = 256ull * 1024 * 1024;

    Image() = default;
    // An image of the size filled with one colour; sizes out of 0..kMaxSide or
    // beyond kMaxBytes give an empty image.
    Image(int width, int height, uint32_t fill = 0);

    // Format from the file's header: PNG, JPEG, BMP, GIF (first frame) or TGA. Missing,
    // unreadable, undecodable or oversized files give an empty image and, when
    // error is given, a reason.
    static Image Decode(const std::string& path, std::string* error = nullptr);
    static Image DecodeMemory(const void* data, size_t size, std::string* error = nullptr);

    bool IsEmpty() const { return width_ == 0 || height_ == 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    size_t PixelCount() const { return pixels_.size(); }

    // Out-of-range coordinates read 0 and ignore writes.
    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t rgba);

    uint32_t* Pixels() { return pixels_.data(); }
    const uint32_t* Pixels() const { return pixels_.data(); }
    // The same memory as bytes R, G, B, A per pixel.
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(pixels_.data()); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(pixels_.data()); }

    // Writes a PNG file whole or not at all (plat::ReplaceFile); false (and a reason:
    // the file refused and the system's words) when the image is empty or the file
    // cannot be written.
    bool SavePNG(const std::string& path, std::string* error = nullptr) const;
    // Encodes a PNG in memory; empty on failure.
    std::vector<uint8_t> EncodePNG() const;

    // Flips the rows (top row becomes the bottom one).
    void FlipVertical();

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace plat
