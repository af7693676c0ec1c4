// TGA kinds whose bytes stb_image misreads, built byte by byte: 16-bit pixels with an alpha bit, and
// colour maps whose first entry has an index other than 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/image.h"

namespace tga_fixture {

using plat::PackRGBA;

// One TGA file's fields. The defaults are a 2x2, 16-bit, top-left, true-colour file with no map
// and no pixels, so each case sets only what differs.
struct TgaFields {
    uint8_t imageType = 2;  // 1 colour-mapped, 2 true colour, +8 run-length
    uint16_t mapFirst = 0;
    std::vector<uint8_t> map = {};  // entries as stored
    // Entry count in the header; any value above 0 also sets the map-type byte to 1, whatever map
    // holds.
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t width = 2;
    uint16_t height = 2;
    uint8_t pixelBits = 16;
    uint8_t descriptor = 0x20;  // bit 5: top row first, bit 4: right column first, low 4: attribute bits
    std::vector<uint8_t> data = {};
};

// Writes the 18-byte header, with 16-bit fields low byte first and the ID length and origin fields
// at 0, then the map and data bytes unchanged. There is no footer and no check, so broken files
// can be built as easily as sound ones.
std::vector<uint8_t> BuildTga(const TgaFields& s) {
    const bool mapped = s.mapLength > 0;
    std::vector<uint8_t> out = {0,
                                uint8_t(mapped ? 1 : 0),
                                s.imageType,
                                uint8_t(s.mapFirst),
                                uint8_t(s.mapFirst >> 8),
                                uint8_t(s.mapLength),
                                uint8_t(s.mapLength >> 8),
                                s.mapEntryBits,
                                0,
                                0,
                                0,
                                0,
                                uint8_t(s.width),
                                uint8_t(s.width >> 8),
                                uint8_t(s.height),
                                uint8_t(s.height >> 8),
                                s.pixelBits,
                                s.descriptor};
    out.insert(out.end(), s.map.begin(), s.map.end());
    out.insert(out.end(), s.data.begin(), s.data.end());
    return out;
}

// Low byte first, so 0x7FFF is written as 0xFF, 0x7F.
void TgaPut16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

}  // namespace tga_fixture

namespace {

using namespace tga_fixture;

TEST(ImageTgaTest, SixteenBitPixelsTakeAlphaFromTheirTopBitWhenTheHeaderGivesOne) {
    // Four pixels in picture order (top-left, top-right, bottom-left, bottom-right), 1-5-5-5.
    const uint32_t stored[4] = {0x8000 | 31 << 10, 31 << 5, 0x8000 | 31, 3 << 10 | 28 << 5 | 25};
    // 5-bit fields read as v * 255 / 31: 3 is 24, 28 is 230, 25 is 205.
    const uint32_t colours[4] = {PackRGBA(255, 0, 0, 0), PackRGBA(0, 255, 0, 0), PackRGBA(0, 0, 255, 0),
                                 PackRGBA(24, 230, 205, 0)};
    struct Case {
        const char* name;
        uint8_t imageType;
        uint8_t descriptor;
    };
    const Case cases[] = {
        {"raw, top-left, 1 attribute bit", 2, 0x21},
        {"raw, bottom-left, 1 attribute bit", 2, 0x01},
        {"raw, top-right, 1 attribute bit", 2, 0x31},
        {"run-length, bottom-left, 1 attribute bit", 10, 0x01},
        {"raw, top-left, no attribute bits", 2, 0x20},
        {"run-length, bottom-right, no attribute bits", 10, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Attribute bits in the descriptor's low 4 bits make each pixel's top bit act as alpha.
        const bool top = c.descriptor & 0x20, right = c.descriptor & 0x10, alpha = c.descriptor & 0x0F;
        TgaFields fields{.imageType = c.imageType, .descriptor = c.descriptor};
        for (int row = 0; row < 2; ++row) {
            // Bottom-first files write picture row 1 first; right-first files write each row's two
            // pixels in reverse.
            const int y = top ? row : 1 - row;
            if (c.imageType == 10) fields.data.push_back(1);  // a raw packet of two pixels
            for (int col = 0; col < 2; ++col) TgaPut16(fields.data, stored[y * 2 + (right ? 1 - col : col)]);
        }
        const std::vector<uint8_t> bytes = BuildTga(fields);
        std::string error;
        const plat::Image img = plat::Image::DecodeMemory(bytes.data(), bytes.size(), &error);
        ASSERT_EQ(img.Width(), 2) << error;
        for (int i = 0; i < 4; ++i) {
            // Without attribute bits all pixels are opaque; with them, only those whose bit 15 is
            // set. So stored[3], bit 15 clear, is expected with alpha 0 under 0x01 and opaque
            // under 0x10.
            const uint32_t a = !alpha || (stored[i] & 0x8000) ? 0xFF000000u : 0u;
            EXPECT_EQ(img.GetPixel(i % 2, i / 2), colours[i] | a) << i;
        }
    }
}

TEST(ImageTgaTest, ColourMapThatStartsPastIndexZeroLooksIndexesUpFromItsFirstEntry) {
    // Map entries 5, 6 and 7; index 4 lies before the map and 8 past it, both read as black.
    const uint32_t entries[3] = {PackRGBA(200, 10, 20, 255), PackRGBA(30, 180, 40, 128),
                                 PackRGBA(50, 60, 170, 0)};
    struct Case {
        const char* name;
        uint8_t imageType;
        uint8_t entryBits;
        std::vector<uint8_t> data = {};
    };
    const Case cases[] = {
        {"raw, 24-bit entries", 1, 24, {5, 6, 7, 4, 8, 5}},
        {"raw, 32-bit entries", 1, 32, {5, 6, 7, 4, 8, 5}},
        // Each index twice: run packets, and raw packets of two.
        {"run-length, 24-bit entries", 9, 24, {0x81, 5, 0x81, 6, 0x01, 7, 7, 0x81, 4, 0x81, 8, 0x01, 5, 5}},
    };
    const int picture[6] = {5, 6, 7, 4, 8, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run-length case repeats each index, so its picture is 6 x 2 against 3 x 2 for the
        // raw cases.
        const bool twice = c.imageType == 9;
        // Descriptor 0x28 gives 8 attribute bits, so 32-bit entries keep their alpha; 0x20 gives
        // none.
        TgaFields fields{.imageType = c.imageType,
                         .mapFirst = 5,
                         .mapLength = 3,
                         .mapEntryBits = c.entryBits,
                         .width = uint16_t(twice ? 6 : 3),
                         .pixelBits = 8,
                         .descriptor = uint8_t(c.entryBits == 32 ? 0x28 : 0x20),
                         .data = c.data};
        for (uint32_t e : entries) {  // B, G, R (, A)
            fields.map.insert(fields.map.end(), {uint8_t(e >> 16), uint8_t(e >> 8), uint8_t(e)});
            if (c.entryBits == 32) fields.map.push_back(uint8_t(e >> 24));
        }
        const std::vector<uint8_t> bytes = BuildTga(fields);
        std::string error;
        const plat::Image img = plat::Image::DecodeMemory(bytes.data(), bytes.size(), &error);
        ASSERT_FALSE(img.IsEmpty()) << error;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) {
                const int n = y * img.Width() + x;
                // Run-length pixel n shows picture[n / 2]: n = 7 gives picture[3] = 4, which lies
                // outside the map.
                const int index = twice ? picture[n / 2] : picture[n];
                // Index 5 is entries[0], since the lookup subtracts mapFirst; indexes 4 and 8 fall
                // outside and are expected opaque black.
                uint32_t want = index >= 5 && index <= 7 ? entries[index - 5] : PackRGBA(0, 0, 0, 255);
                // 24-bit entries have no alpha byte, so they read opaque, even entries[2] with its
                // alpha of 0.
                if (c.entryBits == 24) want |= 0xFF000000u;
                EXPECT_EQ(img.GetPixel(x, y), want) << x << "," << y;
            }
    }
}

TEST(ImageTgaTest, CutShortOrOversizedFilesGiveAReason) {
    std::vector<uint8_t> threePixels;
    // 6 bytes of pixel data, where the default 2x2, 16-bit header needs 8.
    for (int i = 0; i < 3; ++i) TgaPut16(threePixels, 0x7FFF);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // 0x83 asks for a run of 4 pixels but is followed by only one byte of the pixel value. The map
    // case claims 200 entries of 3 bytes with no map bytes given. The 4000 x 4000 run-length
    // header is followed by nothing.
    const Case cases[] = {
        {"raw pixels cut short", BuildTga({.data = threePixels}), "cut short"},
        {"run-length packet cut short",
         BuildTga({.imageType = 10, .width = 4, .height = 1, .data = {0x83, 0xFF}}), "cut short"},
        {"colour map cut short",
         BuildTga({.imageType = 1,
                   .mapFirst = 1,
                   .mapLength = 200,
                   .mapEntryBits = 24,
                   .pixelBits = 8,
                   .data = {1, 1, 1, 1}}),
         "colour map"},
        {"header claiming 65535 x 65535", BuildTga({.width = 65535, .height = 65535, .data = threePixels}),
         "limit"},
        {"run-length header claiming 4000 x 4000", BuildTga({.imageType = 10, .width = 4000, .height = 4000}),
         "bytes can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const plat::Image img = plat::Image::DecodeMemory(c.bytes.data(), c.bytes.size(), &error);
        // Every case must fail with an empty image and an error containing its `why` text.
        EXPECT_TRUE(img.IsEmpty());
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

}  // namespace
