// BMP layouts other programs write, built byte by byte: row order, run-length escapes, header sizes,
// bit fields, and the palette's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "platform/render/color.h"
#include "support/file_bytes.h"

namespace bmp_fixture {

using plat::PackRGBA;

// A BMP's header fields as this fixture writes them; BuildBmp turns them into file bytes, and each
// test sets only what it varies.
struct BmpFields {
    uint32_t headerBytes = 40;  // 12 is OS/2's header, with 3-byte palette entries
    int32_t width = 0;
    int32_t height = 0;  // negative: rows stored top first
    uint16_t bits = 8;
    uint32_t compression = 0;
    std::vector<uint32_t> palette = {};  // 0xRRGGBB
    std::vector<uint32_t> masks =
        {};  // red, green, blue (alpha): in the header from 52 bytes on, else after it
    std::vector<uint8_t> data = {};  // pixel rows or the run-length stream, as stored
};

// Writes the low `bytes` bytes of v, least significant first: 0x102030 with 3 bytes gives 30 20
// 10, which is why colours come out as B, G, R.
void BmpPut(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Builds the info header first, so its length is known for the 14-byte file header's size and
// pixel offset.
std::vector<uint8_t> BuildBmp(const BmpFields& s) {
    std::vector<uint8_t> info;
    BmpPut(info, s.headerBytes, 4);
    // The 12-byte header holds width and height in 16 bits and has no compression, size or
    // palette-count fields.
    if (s.headerBytes == 12) {
        BmpPut(info, uint32_t(s.width), 2);
        BmpPut(info, uint32_t(s.height), 2);
        BmpPut(info, 1, 2);
        BmpPut(info, s.bits, 2);
    } else {
        BmpPut(info, uint32_t(s.width), 4);
        BmpPut(info, uint32_t(s.height), 4);
        BmpPut(info, 1, 2);
        BmpPut(info, s.bits, 2);
        BmpPut(info, s.compression, 4);
        // Image size is the stored data's length, so run-length streams state their real size.
        BmpPut(info, uint32_t(s.data.size()), 4);
        // Resolution in pixels per metre, both axes (2835 is about 72 dpi); the tests do not
        // depend on it.
        BmpPut(info, 2835, 4);
        BmpPut(info, 2835, 4);
        // Colours used: the palette's entry count, 0 when there is none.
        BmpPut(info, uint32_t(s.palette.size()), 4);
        BmpPut(info, 0, 4);
        // A 40-byte header puts its masks after itself, so they sit between the header and the
        // pixels; larger headers fill their own words up to headerBytes, masks first and zeros
        // after. At 52 bytes there is room for the three colour masks only; at 56, for alpha too;
        // at 124, the 21 words after the first 40 bytes are masks and then zeros.
        if (s.headerBytes == 40)
            for (uint32_t m : s.masks) BmpPut(info, m, 4);
        else
            for (size_t i = 0; info.size() < s.headerBytes; ++i)
                BmpPut(info, i < s.masks.size() ? s.masks[i] : 0, 4);
    }
    // Palette entries follow the header and any masks. OS/2 uses 3 bytes per entry; other headers
    // add a fourth, zero byte.
    for (uint32_t c : s.palette) BmpPut(info, c, s.headerBytes == 12 ? 3 : 4);  // B, G, R (, 0)
    std::vector<uint8_t> out = {'B', 'M'};
    BmpPut(out, uint32_t(14 + info.size() + s.data.size()), 4);
    BmpPut(out, 0, 4);
    // Pixel data starts straight after header, masks and palette, so the offset is the file header
    // plus all of info.
    BmpPut(out, uint32_t(14 + info.size()), 4);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), s.data.begin(), s.data.end());
    return out;
}

// Rows of palette indexes packed at 1, 4 or 8 bits, each row padded to 4 bytes.
std::vector<uint8_t> PackIndexRows(const std::vector<std::vector<int>>& rows, int bits) {
    std::vector<uint8_t> out;
    for (const auto& row : rows) {
        // Row bytes are ceil(width x bits / 32) x 4: three pixels at 4 bits are 12 bits, so (12 +
        // 31) / 32 x 4 = 4 bytes.
        std::vector<uint8_t> packed((row.size() * size_t(bits) + 31) / 32 * 4, 0);
        for (size_t x = 0; x < row.size(); ++x) {
            const size_t bit = x * size_t(bits);
            // The leftmost pixel takes the high bits of its byte. At 4 bits, x = 1 starts at bit 4
            // and shifts by 8 - 4 - 4 = 0, landing in the low nibble.
            packed[bit / 8] |= uint8_t(row[x] << (8 - bits - int(bit % 8)));
        }
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

// Run-length data of a picture of one index: each row in runs of up to 255, closed by a row end, and the
// end code after the last.
std::vector<uint8_t> FlatRle8(int width, int height, uint8_t index) {
    std::vector<uint8_t> row;
    // Width 4096 gives 16 runs of 255 and one of 16. That is 36 bytes a row with the row end, and
    // 4096 rows make 147,458 bytes. At 8192 the row is 33 runs, 68 bytes, and about 557 KB in all.
    for (int left = width; left > 0; left -= 255)
        row.insert(row.end(), {uint8_t(std::min(left, 255)), index});
    row.insert(row.end(), {0, 0});
    std::vector<uint8_t> out;
    out.reserve(row.size() * size_t(height) + 2);
    for (int y = 0; y < height; ++y) out.insert(out.end(), row.begin(), row.end());
    // The end-of-bitmap code closes the stream after the last row end.
    out.insert(out.end(), {0, 1});
    return out;
}

// `count` copies of a code.
std::vector<uint8_t> Repeated(const std::vector<uint8_t>& code, size_t count) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i) out.insert(out.end(), code.begin(), code.end());
    return out;
}

// Sixteen colours no two alike.
std::vector<uint32_t> Palette16() {
    // Red steps by 16 and no two reds match, so no two entries match; green and blue vary too, so
    // a wrong channel shows.
    std::vector<uint32_t> p;
    for (uint32_t i = 0; i < 16; ++i) p.push_back((i * 16) << 16 | (255 - i * 16) << 8 | (i * 53 % 256));
    return p;
}

// Turns 0xRRGGBB into the packed pixel an opaque palette entry decodes to.
uint32_t Opaque(uint32_t rgb) {
    return PackRGBA(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255);
}

plat::Image DecodeBmp(const std::vector<uint8_t>& bytes, std::string& error) {
    return plat::Image::DecodeMemory(bytes.data(), bytes.size(), &error);
}

// Sizes come from topFirst, whose first row sets the width; every pixel must be its palette entry
// at full alpha.
void ExpectIndexes(const plat::Image& img, const std::vector<uint32_t>& palette,
                   const std::vector<std::vector<int>>& topFirst) {
    ASSERT_EQ(img.Height(), int(topFirst.size()));
    ASSERT_EQ(img.Width(), int(topFirst[0].size()));
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            EXPECT_EQ(img.GetPixel(x, y), Opaque(palette[size_t(topFirst[size_t(y)][size_t(x)])]))
                << x << "," << y;
}

}  // namespace bmp_fixture

namespace {

using namespace bmp_fixture;

TEST(ImageBmpTest, RowsStoredTopFirstOrBottomFirstGiveTheSamePictureAtEveryDepth) {
    const std::vector<uint32_t> palette = Palette16();
    const std::vector<std::vector<int>> topFirst = {{1, 0}, {0, 1}};
    // Direct-colour rows, each two pixels in 0xRRGGBB.
    const uint32_t top[2] = {0x102030, 0xA0B0C0}, bottom[2] = {0x405060, 0xD0E0F0};
    // Writes the rows in storage order: the top row first when topDown, else the bottom row first.
    // Each pixel keeps its low bytesPerPixel bytes, so 32 bits gets a zero fourth byte. Each row
    // is padded to 4 bytes: at 24 bits, 6 bytes become 8.
    auto directRows = [&](int bytesPerPixel, bool topDown) {
        std::vector<uint8_t> rows;
        for (int r = 0; r < 2; ++r) {
            const uint32_t* row = (r == 0) == topDown ? top : bottom;
            for (int x = 0; x < 2; ++x) BmpPut(rows, row[x], bytesPerPixel);  // B, G, R (, 0)
            while (rows.size() % 4) rows.push_back(0);
        }
        return rows;
    };
    // Index depths use the 2 x 2 index pattern; 24 and 32 bits use the direct rows.
    for (const int bits : {1, 4, 8, 24, 32}) {
        for (const bool topDown : {true, false}) {
            SCOPED_TRACE(std::to_string(bits) + (topDown ? " bits, top-down" : " bits, bottom-up"));
            // A negative height marks the rows as stored top first.
            BmpFields fields{.width = 2, .height = topDown ? -2 : 2, .bits = uint16_t(bits)};
            if (bits <= 8) {
                // At 1 bit only indexes 0 and 1 can occur, so two entries suffice; 4 and 8 bits
                // get all sixteen.
                fields.palette.assign(palette.begin(), palette.begin() + (bits == 1 ? 2 : 16));
                // Bottom-up storage writes the second picture row first.
                fields.data = PackIndexRows(topDown ? topFirst : std::vector{topFirst[1], topFirst[0]}, bits);
            } else {
                fields.data = directRows(bits / 8, topDown);
            }
            std::string error;
            const plat::Image img = DecodeBmp(BuildBmp(fields), error);
            ASSERT_FALSE(img.IsEmpty()) << error;
            if (bits <= 8) {
                ExpectIndexes(img, palette, topFirst);
            } else {
                EXPECT_EQ(img.GetPixel(0, 0), Opaque(top[0]));
                EXPECT_EQ(img.GetPixel(1, 0), Opaque(top[1]));
                EXPECT_EQ(img.GetPixel(0, 1), Opaque(bottom[0]));
            }
        }
    }
}

TEST(ImageBmpTest, RunLengthStreamsDecodeRunsAbsoluteRunsDeltasAndEndMarks) {
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t compression;
        std::vector<uint8_t> stream;  // bottom row first
        std::vector<std::vector<int>> topFirst;
    };
    // Tracing the RLE8 bottom row: a run of 3 ones, then absolute 2, 3, 4 with a pad byte to an
    // even length, then two 2s, giving 1,1,1,2,3,4,2,2. After the next row end the delta moves
    // from (0, row 1) to (2, row 2), so row 1 stays index 0. In RLE4 a run alternates its byte's
    // two nibbles: 4 x 0x12 is 1,2,1,2, and absolute 3 reads 3,4,5 from 0x34 0x50.
    const Case cases[] = {
        {"RLE8",
         8,
         1,
         {3, 1,  0, 3, 2, 3, 4, 0, 2, 2,  // run of 3, absolute 3 with its pad byte, run of 2
          0, 0,                           // end of row
          0, 2,  2, 1,                    // delta: 2 right, 1 up, leaving a row and two pixels at index 0
          4, 5,  0, 0,                    // run of 4, end of row
          0, 4,  6, 7, 8, 9, 0, 0,        // absolute 4 (no pad), end of row
          1, 10, 0, 1},                   // one pixel, end of bitmap
         {{10, 0, 0, 0, 0, 0, 0, 0},
          {6, 7, 8, 9, 0, 0, 0, 0},
          {0, 0, 5, 5, 5, 5, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0},
          {1, 1, 1, 2, 3, 4, 2, 2}}},
        {"RLE4",
         4,
         2,
         {4, 0x12, 0,    3,    0x34, 0x50,  // run of 4 alternating 1 and 2, absolute 3 in 2 bytes (no pad)
          0, 0,                             // end of row
          0, 5,    0x56, 0x78, 0x90, 0,     // absolute 5 in 3 bytes and a pad byte
          2, 0xBB, 0,    0,                 // run of 2, end of row
          0, 2,    1,    1,                 // delta: 1 right, 1 up
          3, 0x9A, 0,    1},                // run of 3 alternating 9 and 10, end of bitmap
         {{0, 9, 10, 9, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, {5, 6, 7, 8, 9, 11, 11}, {1, 2, 1, 2, 3, 4, 5}}},
    };
    const std::vector<uint32_t> palette = Palette16();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Height is positive, so the streams are read bottom row first, as the cases store them.
        const BmpFields fields{.width = int32_t(c.topFirst[0].size()),
                               .height = int32_t(c.topFirst.size()),
                               .bits = c.bits,
                               .compression = c.compression,
                               .palette = palette,
                               .data = c.stream};
        std::string error;
        const plat::Image img = DecodeBmp(BuildBmp(fields), error);
        ASSERT_FALSE(img.IsEmpty()) << error;
        ExpectIndexes(img, palette, c.topFirst);
    }
}

TEST(ImageBmpTest, EveryHeaderFromOs2To124BytesReadsItsPaletteOrMasks) {
    const std::vector<uint32_t> palette = Palette16();
    // Masks for bytes stored B, G, R, A.
    const std::vector<uint32_t> argb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    // Little-endian: the first pixel reads B 30, G 20, R 10 with alpha 0x80; the second has alpha
    // 0.
    std::vector<uint8_t> argbRow;
    BmpPut(argbRow, 0x80102030, 4);
    BmpPut(argbRow, 0x00405060, 4);
    struct Case {
        const char* name;
        BmpFields fields;
        std::vector<uint32_t> expected;  // the one row, left to right
    };
    // The 52-byte 8-bit case has no masks, so BuildBmp fills the header's three mask words with
    // zeros. OS/2 8-bit is given all sixteen 3-byte entries.
    const Case cases[] = {
        // OS/2: 3-byte palette entries, only as many as the pixels use.
        {"OS/2 1-bit",
         {.headerBytes = 12,
          .width = 3,
          .height = 1,
          .bits = 1,
          .palette = {0x112233, 0x445566},
          .data = PackIndexRows({{1, 0, 1}}, 1)},
         {Opaque(0x445566), Opaque(0x112233), Opaque(0x445566)}},
        {"OS/2 4-bit",
         {.headerBytes = 12,
          .width = 3,
          .height = 1,
          .bits = 4,
          .palette = palette,
          .data = PackIndexRows({{15, 7, 9}}, 4)},
         {Opaque(palette[15]), Opaque(palette[7]), Opaque(palette[9])}},
        {"OS/2 8-bit",
         {.headerBytes = 12,
          .width = 2,
          .height = 1,
          .bits = 8,
          .palette = palette,
          .data = PackIndexRows({{14, 3}}, 8)},
         {Opaque(palette[14]), Opaque(palette[3])}},
        {"52-byte 8-bit",
         {.headerBytes = 52,
          .width = 2,
          .height = 1,
          .bits = 8,
          .palette = palette,
          .data = PackIndexRows({{2, 12}}, 8)},
         {Opaque(palette[2]), Opaque(palette[12])}},
        // 40 and 52 bytes carry no alpha mask: the pixels are opaque whatever their fourth byte.
        {"40-byte bit fields",
         {.width = 2,
          .height = 1,
          .bits = 32,
          .compression = 3,
          .masks = {argb[0], argb[1], argb[2]},
          .data = argbRow},
         {Opaque(0x102030), Opaque(0x405060)}},
        {"52-byte bit fields",
         {.headerBytes = 52,
          .width = 2,
          .height = 1,
          .bits = 32,
          .compression = 3,
          .masks = {argb[0], argb[1], argb[2]},
          .data = argbRow},
         {Opaque(0x102030), Opaque(0x405060)}},
        {"56-byte bit fields",
         {.headerBytes = 56,
          .width = 2,
          .height = 1,
          .bits = 32,
          .compression = 3,
          .masks = argb,
          .data = argbRow},
         {PackRGBA(0x10, 0x20, 0x30, 0x80), PackRGBA(0x40, 0x50, 0x60, 0)}},
        {"108-byte bit fields",
         {.headerBytes = 108,
          .width = 2,
          .height = 1,
          .bits = 32,
          .compression = 3,
          .masks = argb,
          .data = argbRow},
         {PackRGBA(0x10, 0x20, 0x30, 0x80), PackRGBA(0x40, 0x50, 0x60, 0)}},
        {"124-byte 24-bit",
         {.headerBytes = 124, .width = 1, .height = 1, .bits = 24, .data = {0x30, 0x20, 0x10, 0}},
         {Opaque(0x102030)}},
    };
    // The width must match the expected row, so a refused file fails here with its reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const plat::Image img = DecodeBmp(BuildBmp(c.fields), error);
        ASSERT_EQ(img.Width(), int(c.expected.size())) << error;
        for (size_t x = 0; x < c.expected.size(); ++x) EXPECT_EQ(img.GetPixel(int(x), 0), c.expected[x]) << x;
    }
}

TEST(ImageBmpTest, NarrowFieldsSpreadOverTheByteAndAZeroFourthByteMeansOpaque) {
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t compression;
        std::vector<uint32_t> masks;
        std::vector<uint32_t> stored;  // two pixels
        std::vector<uint32_t> expected;
    };
    // Widening repeats a field's bits down the byte. A 5-bit 28 is 224 | 7 = 231, and 3 is 24 | 0
    // = 24. For 5-6-5, a 6-bit 7 is 28 | 0 = 28 and a 5-bit 1 is 8. For 4-4-4-4, 0xF1A2 gives
    // alpha 255, red 17, green 170, blue 34. In 1-5-5-5 the top bit is the alpha, so 31 alone is
    // blue at alpha 0.
    const Case cases[] = {
        // 16 bits without masks are 5-5-5; a 5-bit 3 reads as 24 and 28 as 231, as ImageMagick reads them.
        {"16-bit default",
         16,
         0,
         {},
         {3 << 10 | 28 << 5 | 31, 0x7FFF},
         {PackRGBA(24, 231, 255, 255), 0xFFFFFFFFu}},
        {"5-6-5",
         16,
         3,
         {0xF800, 0x07E0, 0x001F},
         {31 << 11 | 7 << 5 | 1, 0},
         {PackRGBA(255, 28, 8, 255), PackRGBA(0, 0, 0, 255)}},
        {"1-5-5-5 alpha bit",
         16,
         3,
         {0x7C00, 0x03E0, 0x001F, 0x8000},
         {0x8000 | 31 << 10, 31},
         {PackRGBA(255, 0, 0, 255), PackRGBA(0, 0, 255, 0)}},
        {"4-4-4-4",
         16,
         3,
         {0x0F00, 0x00F0, 0x000F, 0xF000},
         {0xF1A2, 0x0000},
         {PackRGBA(17, 170, 34, 255), 0u}},
        {"32-bit, fourth byte all zero",
         32,
         0,
         {},
         {0x00102030, 0x00405060},
         {Opaque(0x102030), Opaque(0x405060)}},
        {"32-bit, fourth byte used",
         32,
         0,
         {},
         {0x80102030, 0x00405060},
         {PackRGBA(0x10, 0x20, 0x30, 0x80), PackRGBA(0x40, 0x50, 0x60, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four masks need the 56-byte header, which holds the alpha mask inside itself; three go
        // after a 40-byte one.
        BmpFields fields{.headerBytes = c.masks.size() == 4 ? 56u : 40u,
                         .width = 2,
                         .height = 1,
                         .bits = c.bits,
                         .compression = c.compression,
                         .masks = c.masks};
        // Two 16-bit pixels are 4 bytes and two 32-bit pixels 8, so each row is already 4-byte
        // aligned.
        for (uint32_t p : c.stored) BmpPut(fields.data, p, c.bits / 8);
        std::string error;
        const plat::Image img = DecodeBmp(BuildBmp(fields), error);
        ASSERT_EQ(img.Width(), 2) << error;
        EXPECT_EQ(img.GetPixel(0, 0), c.expected[0]);
        EXPECT_EQ(img.GetPixel(1, 0), c.expected[1]);
    }
}

TEST(ImageBmpTest, FourBitFieldsWithoutAlphaWidenEachFieldInEveryHeaderAndRowOrder) {
    // 4-4-4 in 16 bits, as ffmpeg's rgb444 writes it: SDL has no pixel format for these masks. Each 4-bit
    // field repeats its bits down the byte (v * 17); the top 4 bits are unused, not alpha.
    const std::vector<uint32_t> masks = {0x0F00, 0x00F0, 0x000F};
    // Red 1, green A, blue 2 in the first value, with a top nibble of F that must not be read as
    // alpha.
    const uint32_t topFirst[4] = {0xF1A2, 0x0F00, 0x00F0, 0x000F};  // top-left, top-right, bottom-left, ...
    const uint32_t expected[4] = {PackRGBA(17, 170, 34, 255), PackRGBA(255, 0, 0, 255),
                                  PackRGBA(0, 255, 0, 255), PackRGBA(0, 0, 255, 255)};
    struct Case {
        const char* name;
        uint32_t headerBytes;
        bool rowsTopFirst;
    };
    const Case cases[] = {
        {"40-byte header, masks after it", 40, false},
        {"56-byte header, alpha mask 0", 56, false},
        {"124-byte header", 124, false},
        {"124-byte header, rows top first", 124, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpFields fields{.headerBytes = c.headerBytes,
                         .width = 2,
                         .height = c.rowsTopFirst ? -2 : 2,
                         .bits = 16,
                         .compression = 3,
                         .masks = masks};
        // Bottom-up storage writes picture row 1 first; row 0 follows.
        for (int row = 0; row < 2; ++row) {
            const int y = c.rowsTopFirst ? row : 1 - row;
            BmpPut(fields.data, topFirst[y * 2], 2);
            BmpPut(fields.data, topFirst[y * 2 + 1], 2);
        }
        std::string error;
        const plat::Image img = DecodeBmp(BuildBmp(fields), error);
        ASSERT_EQ(img.Width(), 2) << error;
        ASSERT_EQ(img.Height(), 2);
        // i walks the picture row by row: x is i % 2, y is i / 2.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(img.GetPixel(i % 2, i / 2), expected[i]) << i;

        // The same rows one byte short: refused, nothing read past the end.
        std::vector<uint8_t> cut = BuildBmp(fields);
        cut.pop_back();
        EXPECT_TRUE(DecodeBmp(cut, error).IsEmpty());
        EXPECT_NE(error.find("cut short"), std::string::npos) << error;
    }

    // ffmpeg's own file (-pix_fmt rgb444, 67x45). ImageMagick, which widens a field as v * 16, reads its
    // pixels (0,0) and (10,40) as 144,208,80 and 144,48,112: the fields 9, 13, 5 and 9, 3, 7.
    const std::vector<uint8_t> file = testsupport::ReadBytes(
        (std::filesystem::path(TESS_TEST_DATA_DIR) / ".." / "fuzz" / "corpus" / "image" / "bmp-x4r4g4b4.bmp")
            .string());
    ASSERT_FALSE(file.empty());
    std::string error;
    const plat::Image img = DecodeBmp(file, error);
    ASSERT_EQ(img.Width(), 67) << error;
    ASSERT_EQ(img.Height(), 45);
    // Widening by v x 17 gives 153, 221, 85 where ImageMagick's v x 16 gives 144, 208, 80.
    EXPECT_EQ(img.GetPixel(0, 0), PackRGBA(9 * 17, 13 * 17, 5 * 17, 255));
    EXPECT_EQ(img.GetPixel(10, 40), PackRGBA(9 * 17, 3 * 17, 7 * 17, 255));
}

TEST(ImageBmpTest, BadFilesGiveAReasonWithoutReadingPastThePalette) {
    const std::vector<uint32_t> palette = Palette16();
    const std::vector<uint32_t> four(palette.begin(), palette.begin() + 4);
    // Copies the fields, so each case changes only its own width and height.
    auto withSides = [](BmpFields s, int32_t w, int32_t h) {
        s.width = w;
        s.height = h;
        return BuildBmp(s);
    };
    // Four pixels of index 1 in one run, then the end code: four bytes that can fill a 4 x 1
    // picture only.
    const BmpFields rle8{
        .width = 4, .height = 1, .bits = 8, .compression = 1, .palette = four, .data = {4, 1, 0, 1}};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // 17 MiB of 255-pixel runs with no end of row: SDL's column counter would pass INT_MAX.
    std::vector<uint8_t> endlessRow(size_t(17) << 20);
    // Even bytes are counts of 255 and odd bytes index 0, so each pair is a full run. 17 MiB makes
    // 8,912,896 runs, or 2,272,788,480 pixels, past INT_MAX (2,147,483,647), all in one row.
    for (size_t i = 0; i < endlessRow.size(); i += 2) endlessRow[i] = 255;
    // The OS/2 header has no colour count, so its palette is what fits between header and pixels:
    // 18 bytes, six entries, and index 6 lies past them. The cut stream ends with a count of 2
    // that has no index byte after it.
    const Case cases[] = {
        {"RLE8 of 17 MiB",
         BuildBmp({.width = 4096,
                   .height = 4096,
                   .bits = 8,
                   .compression = 1,
                   .palette = four,
                   .data = endlessRow}),
         "larger than"},
        // Indexes the palette does not reach: refused, never shown in a colour from elsewhere.
        {"8-bit index past 4 colours",
         BuildBmp({.width = 2, .height = 1, .bits = 8, .palette = four, .data = PackIndexRows({{1, 7}}, 8)}),
         "palette"},
        {"4-bit index past 3 colours",
         BuildBmp(
             {.width = 2, .height = 1, .bits = 4, .palette = {1, 2, 3}, .data = PackIndexRows({{5, 0}}, 4)}),
         "palette"},
        {"RLE8 run past 4 colours",
         BuildBmp(
             {.width = 2, .height = 1, .bits = 8, .compression = 1, .palette = four, .data = {2, 10, 0, 1}}),
         "palette"},
        {"OS/2 index past the 6 colours before the pixels",
         BuildBmp({.headerBytes = 12,
                   .width = 2,
                   .height = 1,
                   .bits = 8,
                   .palette = std::vector<uint32_t>(palette.begin(), palette.begin() + 6),
                   .data = PackIndexRows({{6, 0}}, 8)}),
         "palette"},
        // A run-length header over four bytes of data claiming 16384 x 16000 pixels, and one at INT_MIN rows.
        {"RLE8 claiming 16384 x 16000", withSides(rle8, 16384, 16000), "exceeds the limit"},
        {"RLE8 claiming 4000 x 4000", withSides(rle8, 4000, 4000), "bytes can hold"},
        {"height INT_MIN", withSides(rle8, 4, INT_MIN), "limit"},
        {"run-length data at 24 bits",
         BuildBmp({.width = 1, .height = 1, .bits = 24, .compression = 1, .data = {1, 1, 0, 1}}),
         "compression"},
        {"JPEG inside",
         BuildBmp({.width = 1, .height = 1, .bits = 24, .compression = 4, .data = {0xFF, 0xD8}}),
         "compression"},
        {"20-byte header",
         BuildBmp({.headerBytes = 20, .width = 1, .height = 1, .bits = 24, .data = {1, 2, 3, 0}}), "header"},
        {"RLE8 stream cut before its end mark",
         BuildBmp({.width = 4,
                   .height = 2,
                   .bits = 8,
                   .compression = 1,
                   .palette = four,
                   .data = {4, 1, 0, 0, 2}}),
         "BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const plat::Image img = DecodeBmp(c.bytes, error);
        EXPECT_TRUE(img.IsEmpty());
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(ImageBmpTest, ClaimsBeyondWhatTheRunsAndRowsHoldAreRefusedBeforeSdlAllocates) {
    const std::vector<uint32_t> palette = Palette16();
    auto rle = [&palette](int bits, int32_t side, std::vector<uint8_t> data) {
        return BuildBmp({.width = side,
                         .height = side,
                         .bits = uint16_t(bits),
                         .compression = bits == 8 ? 1u : 2u,
                         .palette = palette,
                         .data = std::move(data)});
    };
    // The end code, then zeros up to 16 KB that follow it.
    std::vector<uint8_t> endCode = {0, 1};
    endCode.resize(16 * 1024);
    // Each delta moves 255 right and 255 up; 2048 of them and the end code, 8 KB in all.
    std::vector<uint8_t> deltas = Repeated({0, 2, 255, 255}, 2048);
    deltas.insert(deltas.end(), {0, 1});
    // 4096 row ends and the end code fill no pixel.
    std::vector<uint8_t> rowEnds = Repeated({0, 0}, 4096);
    rowEnds.insert(rowEnds.end(), {0, 1});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // 24-bit rows of 256 pixels are 768 bytes each, 196,608 in all against 16 KB. Two 8-bit rows
    // of 4 pixels need 8 bytes, and 7 are given.
    const Case cases[] = {
        // Skips, row ends and the end code fill no pixels, however much of the file follows them.
        {"RLE8 end code alone claiming 8192 x 8192 in 16 KB", rle(8, 8192, endCode), "BMP runs"},
        {"RLE8 of 8 KB of deltas claiming 4096 x 4096", rle(8, 4096, deltas), "BMP runs"},
        {"RLE4 of 8 KB of row ends claiming 4096 x 4096", rle(4, 4096, rowEnds), "BMP runs"},
        // Real runs for 8192 x 8192: SDL's byte a pixel and the colours would take 320 MiB.
        {"RLE8 of 557 KB of runs for 8192 x 8192", rle(8, 8192, FlatRle8(8192, 8192, 1)),
         "more than the limit"},
        {"24-bit rows of 256 x 256 in 16 KB",
         BuildBmp({.width = 256, .height = 256, .bits = 24, .data = std::vector<uint8_t>(16 * 1024)}),
         "cut short"},
        {"8-bit rows one pixel short",
         BuildBmp({.width = 4, .height = 2, .bits = 8, .palette = palette, .data = std::vector<uint8_t>(7)}),
         "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const plat::Image img = DecodeBmp(c.bytes, error);
        EXPECT_TRUE(img.IsEmpty());
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(ImageBmpTest, RunLengthPicturesWhoseRunsFillThemDecodeSkippedMarginsIncluded) {
    const std::vector<uint32_t> palette = Palette16();
    // One index over 4096 x 4096 in runs of 255, as ImageMagick writes it: about 147 KB.
    std::string error;
    const plat::Image flat = DecodeBmp(BuildBmp({.width = 4096,
                                                 .height = 4096,
                                                 .bits = 8,
                                                 .compression = 1,
                                                 .palette = palette,
                                                 .data = FlatRle8(4096, 4096, 7)}),
                                       error);
    ASSERT_EQ(flat.Width(), 4096) << error;
    ASSERT_EQ(flat.Height(), 4096);
    for (const int x : {0, 2048, 4095})
        for (const int y : {0, 2048, 4095})
            EXPECT_EQ(flat.GetPixel(x, y), Opaque(palette[7])) << x << "," << y;

    // A 16 x 16 sprite of absolute runs at (120,100) on a 256 x 256 canvas that deltas and row ends leave
    // at index 0: 288 bytes of runs for 64 Ki pixels.
    std::vector<uint8_t> sprite = {0, 2, 120, 140};  // rows are stored bottom first: row 155 is at 140
    // Each stored row is absolute 16 (an even count, so no pad byte), its 16 indexes, a row end,
    // and a delta of 120 right and 0 up. That returns to column 120 on the next stored row.
    for (int row = 0; row < 16; ++row) {
        sprite.insert(sprite.end(), {0, 16});
        // Stored row r holds (x + r) % 16 at column 120 + x.
        for (int x = 0; x < 16; ++x) sprite.push_back(uint8_t((x + row) % 16));
        sprite.insert(sprite.end(), {0, 0, 0, 2, 120, 0});
    }
    sprite.insert(sprite.end(), {0, 1});
    const plat::Image canvas = DecodeBmp(
        BuildBmp(
            {.width = 256, .height = 256, .bits = 8, .compression = 1, .palette = palette, .data = sprite}),
        error);
    ASSERT_EQ(canvas.Width(), 256) << error;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool inSprite = x >= 120 && x < 136 && y >= 100 && y < 116;
            // Stored row r is row 140 + r from the bottom, so y = 255 - 140 - r = 115 - r. That
            // gives r = 115 - y and index (x - 120 + 115 - y) % 16; the sprite covers y = 100 to
            // 115.
            const int index = inSprite ? (x - 120 + 115 - y) % 16 : 0;
            ASSERT_EQ(canvas.GetPixel(x, y), Opaque(palette[size_t(index)])) << x << "," << y;
        }
}

TEST(ImageBmpTest, ColourWithoutAMaskReadsZeroAndAlphaWithoutAMaskIsOpaque) {
    struct Case {
        const char* name;
        uint32_t headerBytes;
        uint16_t bits;
        std::vector<uint32_t> masks;
        uint32_t stored;
        uint32_t expected;
    };
    // A zero mask reads its channel as 0 whatever the stored bits. 0x0F0F has blue bits set but
    // gives red only, and 0x80FF8040 has 0xFF under the missing red mask. A 40-byte header has no
    // alpha mask, so 0x80 there is ignored and the pixel is opaque; at 56 bytes an alpha mask of 0
    // is opaque too.
    const Case cases[] = {
        {"4-4-4, blue mask 0", 40, 16, {0x0F00, 0x00F0, 0}, 0x0F0F, PackRGBA(255, 0, 0, 255)},
        {"5-6-5, green mask 0", 40, 16, {0xF800, 0, 0x001F}, 0xFFFF, PackRGBA(255, 0, 255, 255)},
        {"32-bit, red mask 0", 40, 32, {0, 0xFF00, 0xFF}, 0x80FF8040, PackRGBA(0, 0x80, 0x40, 255)},
        {"32-bit, alpha mask 0",
         56,
         32,
         {0xFF0000, 0xFF00, 0xFF, 0},
         0x80102030,
         PackRGBA(0x10, 0x20, 0x30, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpFields fields{.headerBytes = c.headerBytes,
                         .width = 1,
                         .height = 1,
                         .bits = c.bits,
                         .compression = 3,
                         .masks = c.masks};
        // Four bytes for every case: at 16 bits the low two hold the pixel and the rest pad the
        // row to 4 bytes.
        BmpPut(fields.data, c.stored, 4);
        std::string error;
        const plat::Image img = DecodeBmp(BuildBmp(fields), error);
        ASSERT_EQ(img.Width(), 1) << error;
        EXPECT_EQ(img.GetPixel(0, 0), c.expected);
    }
}

}  // namespace
