#pragma once
// The image decoders behind Image::DecodeMemory, one per family of formats. Each takes encoded bytes from
// outside and gives RGBA8 pixels (red in the low byte of each uint32_t) or a reason. The size is checked
// before any pixel memory is taken: each side 1..Image::kMaxSide, the pixels within Image::kMaxBytes, and
// no more pixels than the input bytes could encode in that format (a header alone cannot claim a huge
// image).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat {

struct DecodedPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// True when a width x height image may be decoded from `inputBytes` bytes of a format that stores at most
// `pixelsPerByte` pixels in one byte of input; false with a reason otherwise.
bool DecodeSizeAllowed(int width, int height, uint64_t inputBytes, uint64_t pixelsPerByte,
                       std::string& error);

// PNG through libpng.
bool IsPng(std::span<const uint8_t> bytes);
bool DecodePng(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error);

// JPEG (baseline and progressive) through libjpeg-turbo.
bool IsJpeg(std::span<const uint8_t> bytes);
bool DecodeJpeg(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error);

// BMP, GIF (first frame) and TGA through stb_image built with only these three formats.
bool DecodeBmpGifTga(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error);

}  // namespace plat
