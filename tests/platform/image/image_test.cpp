#include "platform/image/image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image/jpeg_test_util.h"
#include "platform/render/color.h"
#include "support/temp_dir.h"

namespace {

using plat::Image;
using plat::PackRGBA;

// A 24-bit bottom-up BMP written by hand, so the decoder is checked against
// bytes it did not produce itself.
std::vector<uint8_t> MakeBmp(int w, int h, const std::vector<uint32_t>& topDownRgba) {
    const int rowBytes = (w * 3 + 3) & ~3;
    const uint32_t dataSize = uint32_t(rowBytes * h);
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
    put32(22, uint32_t(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, dataSize);
    for (int y = 0; y < h; ++y) {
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
    const testsupport::TempDir dir;
    const std::string path = dir.File("image.BIN");
    std::string error;
    ASSERT_TRUE(src.SavePNG(path, &error)) << error;
    const Image file = Image::Decode(path, &error);
    ASSERT_FALSE(file.IsEmpty()) << error;
    EXPECT_EQ(file.GetPixel(3, 2), PackRGBA(200, 100, 50, 0));
}

TEST(ImageTest, BadInputGivesEmptyImageAndReason) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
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
    if (!cut.IsEmpty()) {
        EXPECT_EQ(cut.Width(), 8);
        EXPECT_EQ(cut.GetPixel(7, 0), PackRGBA(0, 0, 0, 255));
    }
    std::string error;
    EXPECT_TRUE(Image::Decode("/nonexistent/dir/none.png", &error).IsEmpty());
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(Image::DecodeMemory(nullptr, 100).IsEmpty());
}

TEST(ImageTest, SizeCapRejectsBeforeDecoding) {
    // Headers that claim huge images over almost no pixel data: refused on the
    // size alone, whatever the data would have been.
    struct Case {
        int w, h;
        bool allowed;
    };
    const Case cases[] = {
        {Image::kMaxSide + 1, 1, false},  // one side too long
        {1, Image::kMaxSide + 1, false},
        {16384, 16384, false},  // 1 GiB of pixels
        {16384, 4097, false},   // just over 256 MB
        {16, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::vector<uint8_t> bmp = MakeBmp(1, 1, {0xFFFFFFFFu});
        for (int i = 0; i < 4; ++i) {
            bmp[18 + i] = uint8_t(uint32_t(c.w) >> (8 * i));
            bmp[22 + i] = uint8_t(uint32_t(c.h) >> (8 * i));
        }
        std::string error;
        const Image img = Image::DecodeMemory(bmp.data(), bmp.size(), &error);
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
    img.FlipVertical();
    EXPECT_EQ(img.GetPixel(1, 1), 9u);
    EXPECT_EQ(img.GetPixel(1, 0), 1u);
    std::string error;
    const testsupport::TempDir dir;
    EXPECT_FALSE(Image().SavePNG(dir.File("never.png"), &error));
    EXPECT_FALSE(std::filesystem::exists(dir.File("never.png")));
    EXPECT_FALSE(img.SavePNG("/nonexistent/dir/x.png", &error));
    EXPECT_TRUE(Image().EncodePNG().empty());
}

// A JPEG of one colour made by the system encoder.
std::vector<uint8_t> MakeJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    return jpegtest::EncodeFlatJpeg(w, h, JCS_RGB, {r, g, b}, 95);
}

// The CRC of a PNG chunk, so a changed header still passes the decoder's check.
uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// An 18-byte TGA header: image type 2 (true colour) or 10 (run-length), 32 bits, top-left origin.
std::vector<uint8_t> TgaHeader(uint8_t type, int w, int h) {
    std::vector<uint8_t> t(18, 0);
    t[2] = type;
    t[12] = uint8_t(w);
    t[13] = uint8_t(w >> 8);
    t[14] = uint8_t(h);
    t[15] = uint8_t(h >> 8);
    t[16] = 32;
    t[17] = 0x28;  // 8 alpha bits, top-left origin
    return t;
}

TEST(ImageTest, JpegAndTgaDecode) {
    const std::vector<uint8_t> jpeg = MakeJpeg(16, 8, 200, 40, 10);
    std::string error;
    const Image j = Image::DecodeMemory(jpeg.data(), jpeg.size(), &error);
    ASSERT_EQ(j.Width(), 16) << error;
    ASSERT_EQ(j.Height(), 8);
    const uint32_t p = j.GetPixel(15, 7);
    EXPECT_NEAR(int(p & 0xFF), 200, 4);
    EXPECT_NEAR(int(p >> 8 & 0xFF), 40, 4);
    EXPECT_NEAR(int(p >> 16 & 0xFF), 10, 4);
    EXPECT_EQ(p >> 24, 255u);

    std::vector<uint8_t> tga = TgaHeader(2, 2, 1);
    tga.insert(tga.end(), {30, 20, 10, 255, 3, 2, 1, 128});  // B, G, R, A per pixel
    const Image t = Image::DecodeMemory(tga.data(), tga.size(), &error);
    ASSERT_EQ(t.Width(), 2) << error;
    EXPECT_EQ(t.GetPixel(0, 0), PackRGBA(10, 20, 30, 255));
    EXPECT_EQ(t.GetPixel(1, 0), PackRGBA(1, 2, 3, 128));
}

TEST(ImageTest, HostileFilesGiveAClearErrorWithoutTakingMemoryForPixelsTheyCannotHold) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why = "";
    };
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const uint8_t ihdr128x64[] = {0, 0, 0, 0x0D, 'I', 'H', 'D', 'R', 0, 0, 0, 0x80, 0, 0,   0,   0x40, 8,
                                  6, 0, 0, 0,    0,   0,   0,   0,   0, 0, 0, 0,    0, 'I', 'D', 'A',  'T'};
    std::vector<uint8_t> emptyIdat = png;
    emptyIdat.insert(emptyIdat.end(), std::begin(ihdr128x64), std::end(ihdr128x64));
    // A valid PNG whose header is then made to claim 16384 x 4000 pixels.
    std::vector<uint8_t> bigPng = Image(1, 1, 0xFF0000FFu).EncodePNG();
    bigPng[16] = 0, bigPng[17] = 0, bigPng[18] = 0x40, bigPng[19] = 0;
    bigPng[20] = 0, bigPng[21] = 0, bigPng[22] = 0x0F, bigPng[23] = 0xA0;
    const uint32_t crc = Crc32(bigPng.data() + 12, 17);  // IHDR type and data
    for (int i = 0; i < 4; ++i) bigPng[29 + i] = uint8_t(crc >> (24 - 8 * i));
    const Case cases[] = {
        // Sixteen-bit PNM once overflowed the heap; PNM is no longer decoded at all.
        {"16-bit PNM", {'P', '6', '7', ' ', '5', '\n', '5', '5', '3', 0xFF}},
        // Huffman counts that sum past 256.
        {"JPEG Huffman table out of range", {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x1B, 0x11, 0xFF, 0xC4}},
        {"PNG with an empty IDAT", emptyIdat},
        // An 18-byte run-length TGA header claiming 16384 x 1600 pixels (105 MB).
        {"TGA header alone", TgaHeader(10, 16384, 1600), "bytes can hold"},
        {"PNG header claiming 16384 x 4000", bigPng, "bytes can hold"},
        {"JPEG header claiming 8000 x 8000",
         [] {
             std::vector<uint8_t> j = MakeJpeg(8, 8, 1, 2, 3);
             for (size_t i = 2; i + 8 < j.size(); ++i)
                 if (j[i] == 0xFF && j[i + 1] == 0xC0) {  // start of frame: height and width at +5 and +7
                     j[i + 5] = 0x1F, j[i + 6] = 0x40, j[i + 7] = 0x1F, j[i + 8] = 0x40;
                     break;
                 }
             return j;
         }(),
         "bytes can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const Image img = Image::DecodeMemory(c.bytes.data(), c.bytes.size(), &error);
        EXPECT_TRUE(img.IsEmpty());
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

}  // namespace
