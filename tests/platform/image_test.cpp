/*
 * Tests plat::Image's decoding, encoding and pixel access against bytes written by hand or by its
 * own PNG encoder. MakeBmp writes a 24-bit BMP that several tests decode, and the size-cap test
 * patches that BMP's width and height fields to claim large pictures. The decoders are checked for
 * top-first pixel order and R, G, B, A bytes in memory, and for an empty image with an error text
 * on bad or oversized input. PNG output is checked by decoding it again, both from memory and from
 * a file whose name gives no format.
 */
#include "platform/image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/color.h"

namespace {

using plat::Image;
using plat::PackRGBA;

// A 24-bit bottom-up BMP written by hand, so the decoder is checked against
// bytes it did not produce itself.
std::vector<uint8_t> MakeBmp(int w, int h, const std::vector<uint32_t>& topDownRgba) {
    // Each row is padded to a multiple of 4 bytes: a width of 3 takes 9 bytes, padded to 12.
    const int rowBytes = (w * 3 + 3) & ~3;
    const uint32_t dataSize = uint32_t(rowBytes * h);
    // 54 bytes of headers, 14 for the file and 40 for the info block, come before the pixels; the
    // fields left at zero include the compression.
    std::vector<uint8_t> out(54 + dataSize, 0);
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    // A positive height marks the rows as stored bottom row first.
    put32(22, uint32_t(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, dataSize);
    for (int y = 0; y < h; ++y) {
        // Picture row y goes to stored row h - 1 - y, so row 0 is written last.
        uint8_t* row = out.data() + 54 + size_t(h - 1 - y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = topDownRgba[size_t(y * w + x)];
            row[x * 3 + 0] = uint8_t(p >> 16);  // B
            row[x * 3 + 1] = uint8_t(p >> 8);   // G
            row[x * 3 + 2] = uint8_t(p);        // R
        }
    }
    return out;
}

TEST(ImageTest, DecodesBmpFromMemoryWithPixelsTopFirst) {
    const std::vector<uint32_t> px = {PackRGBA(255, 0, 0, 255),  PackRGBA(0, 255, 0, 255),
                                      PackRGBA(0, 0, 255, 255),  PackRGBA(10, 20, 30, 255),
                                      PackRGBA(40, 50, 60, 255), PackRGBA(70, 80, 90, 255)};
    const std::vector<uint8_t> bmp = MakeBmp(3, 2, px);
    std::string error;
    const Image img = Image::DecodeMemory(bmp.data(), bmp.size(), &error);
    ASSERT_FALSE(img.IsEmpty()) << error;
    EXPECT_EQ(img.Width(), 3);
    EXPECT_EQ(img.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(img.GetPixel(x, y), px[size_t(y * 3 + x)]) << x << "," << y;
    // Bytes in memory read R, G, B, A.
    EXPECT_EQ(img.Bytes()[0], 255);
    // Byte 3 is the first pixel's alpha; bytes 4 and 5 are the second pixel's red (0) and green
    // (255).
    EXPECT_EQ(img.Bytes()[3], 255);
    EXPECT_EQ(img.Bytes()[4], 0);
    EXPECT_EQ(img.Bytes()[5], 255);
}

TEST(ImageTest, PngRoundTripKeepsAlphaAndFileDecodeFindsFormatFromHeader) {
    Image src(4, 3, PackRGBA(1, 2, 3, 4));
    src.SetPixel(3, 2, PackRGBA(200, 100, 50, 0));
    src.SetPixel(0, 0, PackRGBA(255, 255, 255, 128));
    const std::vector<uint8_t> png = src.EncodePNG();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);
    const Image mem = Image::DecodeMemory(png.data(), png.size());
    ASSERT_EQ(mem.Width(), 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(mem.GetPixel(x, y), src.GetPixel(x, y));

    // A file whose name says nothing about its format.
    const std::string path = (std::filesystem::temp_directory_path() / "tess_image_test.BIN").string();
    std::string error;
    ASSERT_TRUE(src.SavePNG(path, &error)) << error;
    const Image file = Image::Decode(path, &error);
    // The file is removed before the assertion, so a failed decode still leaves nothing behind.
    std::remove(path.c_str());
    ASSERT_FALSE(file.IsEmpty()) << error;
    // A pixel with alpha 0 keeps its red, green and blue through the round trip.
    EXPECT_EQ(file.GetPixel(3, 2), PackRGBA(200, 100, 50, 0));
}

TEST(ImageTest, BadInputGivesEmptyImageAndReason) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // An 8x8 BMP cut to 60 bytes keeps its 54-byte header and 6 pixel bytes: two pixels of the
    // first stored row, which is the picture's bottom row.
    std::vector<uint8_t> truncated = MakeBmp(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFFu));
    truncated.resize(60);
    std::vector<uint8_t> png = Image(2, 2, 0xFF00FF00u).EncodePNG();
    png.resize(png.size() / 2);
    const Case cases[] = {
        {"empty", {}},
        {"garbage", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}},
        {"truncated png", png},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const Image img = Image::DecodeMemory(c.bytes.data(), c.bytes.size(), &error);
        EXPECT_TRUE(img.IsEmpty());
        EXPECT_EQ(img.Width(), 0);
        EXPECT_FALSE(error.empty());
    }
    // A BMP cut inside its pixel rows decodes with the missing pixels black,
    // without reading past the bytes given.
    const Image cut = Image::DecodeMemory(truncated.data(), truncated.size());
    // The decoder may refuse the cut BMP instead. Only if it decodes must the top row, stored last
    // and so missing, read as black.
    if (!cut.IsEmpty()) {
        EXPECT_EQ(cut.Width(), 8);
        EXPECT_EQ(cut.GetPixel(7, 0), PackRGBA(0, 0, 0, 255));
    }
    std::string error;
    EXPECT_TRUE(Image::Decode("/nonexistent/dir/none.png", &error).IsEmpty());
    EXPECT_FALSE(error.empty());
    // A null pointer with a non-zero size must still give an empty image.
    EXPECT_TRUE(Image::DecodeMemory(nullptr, 100).IsEmpty());
}

TEST(ImageTest, SizeCapRejectsBeforeDecoding) {
    // Headers that claim huge images over almost no pixel data: refused on the
    // size alone, whatever the data would have been.
    struct Case {
        int w, h;
        bool allowed;
    };
    // 16384 x 4097 is 67,125,248 pixels, or 268,500,992 bytes at 4 a pixel, just over 268,435,456.
    const Case cases[] = {
        {Image::kMaxSide + 1, 1, false},  // one side too long
        {1, Image::kMaxSide + 1, false},
        {16384, 16384, false},  // 1 GiB of pixels
        {16384, 4097, false},   // just over 256 MB
        {16, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Each case gets a fresh 1x1 BMP, whose width and height at offsets 18 and 22 are then
        // overwritten low byte first; the pixel data stays a single padded row.
        std::vector<uint8_t> bmp = MakeBmp(1, 1, {0xFFFFFFFFu});
        for (int i = 0; i < 4; ++i) {
            bmp[18 + i] = uint8_t(uint32_t(c.w) >> (8 * i));
            bmp[22 + i] = uint8_t(uint32_t(c.h) >> (8 * i));
        }
        std::string error;
        const Image img = Image::DecodeMemory(bmp.data(), bmp.size(), &error);
        // The allowed case only needs no "limit" in the error, since 16x16 over one pixel's data
        // may still fail for other reasons.
        if (c.allowed) {
            EXPECT_TRUE(error.find("limit") == std::string::npos) << error;
        } else {
            EXPECT_TRUE(img.IsEmpty());
            EXPECT_FALSE(error.empty());
        }
    }
    // The size constructor honours the same cap.
    EXPECT_TRUE(Image(16384, 16384).IsEmpty());
    EXPECT_TRUE(Image(-1, 5).IsEmpty());
    EXPECT_EQ(Image(8, 8, 7u).GetPixel(7, 7), 7u);
}

TEST(ImageTest, PixelAccessOutOfRangeIsHarmless) {
    Image img(2, 2, 1u);
    EXPECT_EQ(img.GetPixel(-1, 0), 0u);
    EXPECT_EQ(img.GetPixel(2, 0), 0u);
    img.SetPixel(5, 5, 9u);
    img.SetPixel(1, 0, 9u);
    // Flipping moves the pixel set at (1, 0) to (1, 1); the SetPixel at (5, 5) changed nothing.
    img.FlipVertical();
    EXPECT_EQ(img.GetPixel(1, 1), 9u);
    EXPECT_EQ(img.GetPixel(1, 0), 1u);
    std::string error;
    EXPECT_FALSE(Image().SavePNG("/tmp/never.png", &error));
    EXPECT_FALSE(img.SavePNG("/nonexistent/dir/x.png", &error));
    EXPECT_TRUE(Image().EncodePNG().empty());
}

}  // namespace
