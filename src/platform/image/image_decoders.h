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

// PNG through libpng: the samples the file stores, whatever its gamma or colour-space chunks say; 16-bit
// samples are scaled to 8 bits. The rows the header asks for must fit what the image data can inflate to.
bool IsPng(std::span<const uint8_t> bytes);
bool DecodePng(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error);

// JPEG (baseline and progressive) through libjpeg-turbo; CMYK and YCCK become RGB as ImageMagick reads them.
// The blocks the frame claims must fit the scans' coded data; a scan whose data ends before its last block,
// or a file that ends before its last scan, is refused, while one lacking only its end marker decodes.
bool IsJpeg(std::span<const uint8_t> bytes);
bool DecodeJpeg(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error);

// BMP (every Windows and OS/2 layout, RLE4 and RLE8 included) through SDL's reader. Run-length data is
// bounded by its runs alone (skips and end codes fill no pixels), and SDL's surface counts against the cap.
bool IsBmp(std::span<const uint8_t> bytes);
bool DecodeBmp(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error);

// GIF through giflib: the first image on its logical screen, the screen outside it transparent. The image
// is bounded by its LZW data alone, and so is a screen of more than 4096x4096 pixels (a smaller one is
// allowed whatever the data); the lines are decoded before the screen takes memory.
bool IsGif(std::span<const uint8_t> bytes);
bool DecodeGif(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error);

// TGA, every kind (TGA has no signature: a header whose map type and image type are valid is taken as
// one). Colour maps from any first index, 15- to 32-bit true colour (a 16-bit pixel's top bit is alpha
// when the header gives one attribute bit), 8-bit grey and grey with alpha; raw and run-length.
bool IsTga(std::span<const uint8_t> bytes);
bool DecodeTga(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error);

}  // namespace plat
