// TGA kinds built byte by byte: every depth and origin corner, 16-bit pixels with an alpha bit, colour
// maps whose first entry has an index other than 0, and files that claim more pixels than they hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "platform/render/color.h"
#include "support/file_bytes.h"

namespace tga_fixture {

using plat::PackRGBA;

// Fields of one TGA file. The defaults give a 2x2 true-colour file at 16 bits a pixel, top row
// first, with no colour map and no pixel bytes, so each test sets only the fields it changes.
struct TgaFields {
    uint8_t imageType = 2;  // 1 colour-mapped, 2 true colour, +8 run-length
    // Index of the first map entry, written low byte first into header bytes 3 and 4; a pixel
    // index below it lies before the map.
    uint16_t mapFirst = 0;
    std::vector<uint8_t> map = {};  // entries as stored
    // Number of map entries declared in the header; any value above 0 also sets the
    // colour-map-type byte to 1. It is not tied to map.size(), so a header can claim more entries
    // than the bytes that follow hold.
    uint16_t mapLength = 0;
    // Bits per map entry; the tests use 24 (B, G, R) or 32 (B, G, R, A).
    uint8_t mapEntryBits = 0;
    uint16_t width = 2;
    uint16_t height = 2;
    // Bits per pixel; a pixel takes (pixelBits + 7) / 8 bytes, so depths 8, 16, 24 and 32 take 1
    // to 4 bytes.
    uint8_t pixelBits = 16;
    uint8_t descriptor = 0x20;  // bit 5: top row first, bit 4: right column first, low 4: attribute bits
    // Pixel bytes, or run-length packets for image types 9, 10 and 11, placed after the map
    // exactly as given.
    std::vector<uint8_t> data = {};
};

// Lays out the 18-byte header, then the map bytes, then the data, with no image ID and no footer.
// Nothing is checked, so callers can build broken files as easily as sound ones.
std::vector<uint8_t> BuildTga(const TgaFields& s) {
    const bool mapped = s.mapLength > 0;
    // Byte 0 is the ID length (0, so the map follows the header at once), and bytes 8 to 11 are
    // the x and y origin (0). Every 16-bit field goes low byte first, so a width of 67 is written
    // 67, 0.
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
    // With an ID length of 0, the map starts at byte 18 and the pixel data follows its last entry.
    out.insert(out.end(), s.map.begin(), s.map.end());
    out.insert(out.end(), s.data.begin(), s.data.end());
    return out;
}

// Appends a 16-bit value low byte first, the order TGA stores 16-bit pixels in; 0x8000 | 31
// becomes 0x1F, 0x80.
void TgaPut16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Appends the low `bytes` bytes of v, low byte first; with a value from the bgr lambda below and
// bytes set to 3, this writes B, G, R.
void TgaPut(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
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
    // Raw and run-length files at three origin corners, with and without an attribute bit in the
    // descriptor.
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
        // alpha is true when the descriptor's low 4 bits give any attribute bits; only then is
        // each pixel's top bit expected to act as alpha.
        const bool top = c.descriptor & 0x20, right = c.descriptor & 0x10, alpha = c.descriptor & 0x0F;
        TgaFields fields{.imageType = c.imageType, .descriptor = c.descriptor};
        for (int row = 0; row < 2; ++row) {
            // Picture row written at this point in the file: top-first files store picture row 0
            // first, bottom-first files store row 1 first.
            const int y = top ? row : 1 - row;
            if (c.imageType == 10) fields.data.push_back(1);  // a raw packet of two pixels
            // Right-first files store each row's columns reversed, so with descriptor 0x31 the
            // first file row holds stored[1] and then stored[0].
            for (int col = 0; col < 2; ++col) TgaPut16(fields.data, stored[y * 2 + (right ? 1 - col : col)]);
        }
        const std::vector<uint8_t> bytes = BuildTga(fields);
        std::string error;
        const plat::Image img = plat::Image::DecodeMemory(bytes.data(), bytes.size(), &error);
        ASSERT_EQ(img.Width(), 2) << error;
        for (int i = 0; i < 4; ++i) {
            // Without attribute bits every pixel is opaque; with them the top bit decides. So
            // stored[1] (31 << 5, top bit clear) is expected as green with alpha 0 under 0x21, but
            // as opaque green under 0x20.
            const uint32_t a = !alpha || (stored[i] & 0x8000) ? 0xFF000000u : 0u;
            // Image coordinates start at the top left whatever the file's origin, so entry i is
            // checked at (i % 2, i / 2).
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
    // Index of each picture pixel in order; 4 and 8 fall outside the entries 5 to 7.
    const int picture[6] = {5, 6, 7, 4, 8, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run-length case repeats each index, so its picture is 6 wide (12 pixels) while the
        // raw cases are 3 wide (6 pixels); the height stays at the default 2.
        const bool twice = c.imageType == 9;
        // Descriptor 0x28 declares 8 attribute bits, so 32-bit entries keep their alpha bytes;
        // 0x20 declares none.
        TgaFields fields{.imageType = c.imageType,
                         .mapFirst = 5,
                         .mapLength = 3,
                         .mapEntryBits = c.entryBits,
                         .width = uint16_t(twice ? 6 : 3),
                         .pixelBits = 8,
                         .descriptor = uint8_t(c.entryBits == 32 ? 0x28 : 0x20),
                         .data = c.data};
        for (uint32_t e : entries) {  // B, G, R (, A)
            // uint8_t(e >> 16) takes the blue byte of a PackRGBA value, whose red sits in the low
            // byte.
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
                // For the run-length case, pixel n shows picture[n / 2]; pixel (1, 1) is n = 7,
                // which gives picture[3] = 4 and so is expected black.
                const int index = twice ? picture[n / 2] : picture[n];
                // An index is looked up as index - mapFirst, so only 5, 6 and 7 fall inside the
                // 3-entry map.
                uint32_t want = index >= 5 && index <= 7 ? entries[index - 5] : PackRGBA(0, 0, 0, 255);
                // 24-bit entries carry no alpha, so even entries[2], whose alpha is 0, is expected
                // opaque; black is already opaque.
                if (c.entryBits == 24) want |= 0xFF000000u;
                EXPECT_EQ(img.GetPixel(x, y), want) << x << "," << y;
            }
    }
}

TEST(ImageTgaTest, CutShortOrOversizedFilesGiveAReason) {
    std::vector<uint8_t> threePixels;
    // Three 16-bit pixels make 6 bytes, where the default 2x2 header needs 8.
    for (int i = 0; i < 3; ++i) TgaPut16(threePixels, 0x7FFF);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // Header 0x83 asks for a run of 4 pixels but is followed by only one of the value's two bytes.
    // The map case declares 200 entries of 3 bytes each, 600 bytes, with none given. The 4000 x
    // 4000 run-length header is followed by nothing at all.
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
        // Each case must give an empty image and an error containing its `why` text.
        EXPECT_TRUE(img.IsEmpty());
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(ImageTgaTest, EveryDepthAndOriginCornerGivesThePictureTheRightWayRound) {
    // Four pixels in picture order (top-left, top-right, bottom-left, bottom-right), as each kind stores
    // them, and the colours they are.
    const uint32_t colours[4] = {PackRGBA(250, 10, 20, 255), PackRGBA(30, 240, 40, 255),
                                 PackRGBA(50, 60, 230, 255), PackRGBA(7, 8, 9, 255)};
    // Reorders a PackRGBA value, red in the low byte, into B, G, R from low to high with the alpha
    // on top, the order TGA stores; colours[0] becomes 20 | 10 << 8 | 250 << 16.
    auto bgr = [&](int i, uint32_t alpha) {
        const uint32_t c = colours[i];
        return (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16 | alpha << 24;
    };
    // Four 24-bit entries in colour order, so index i looks up colours[i]; the alpha passed to bgr
    // is dropped because TgaPut writes only 3 bytes.
    std::vector<uint8_t> map24;
    for (int i = 0; i < 4; ++i) TgaPut(map24, bgr(i, 0), 3);
    struct Kind {
        const char* name;
        TgaFields fields;
        uint32_t stored[4];
        uint32_t expected[4];
    };
    // For 32-bit, masking the opaque colour keeps the stored alpha, so colours[1] & 0x80FFFFFF has
    // alpha 0x80. For 16-bit grey, the low byte is the grey and the high byte the alpha, so 0x4007
    // is grey 7 with alpha 64.
    const Kind kinds[] = {
        {"24-bit",
         {.pixelBits = 24},
         {bgr(0, 0), bgr(1, 0), bgr(2, 0), bgr(3, 0)},
         {colours[0], colours[1], colours[2], colours[3]}},
        {"32-bit with alpha",
         {.pixelBits = 32, .descriptor = 8},
         {bgr(0, 255), bgr(1, 128), bgr(2, 1), bgr(3, 0)},
         {colours[0], colours[1] & 0x80FFFFFFu, colours[2] & 0x01FFFFFFu, colours[3] & 0x00FFFFFFu}},
        // A true-colour file may carry a colour map it does not use; it is skipped.
        {"24-bit beside an unused colour map",
         {.mapLength = 4, .mapEntryBits = 24, .pixelBits = 24},
         {bgr(0, 0), bgr(1, 0), bgr(2, 0), bgr(3, 0)},
         {colours[0], colours[1], colours[2], colours[3]}},
        {"8-bit indexes into a map from 0",
         {.imageType = 1, .mapLength = 4, .mapEntryBits = 24, .pixelBits = 8},
         {0, 1, 2, 3},
         {colours[0], colours[1], colours[2], colours[3]}},
        {"8-bit grey",
         {.imageType = 3, .pixelBits = 8},
         {0, 255, 100, 7},
         {PackRGBA(0, 0, 0, 255), PackRGBA(255, 255, 255, 255), PackRGBA(100, 100, 100, 255),
          PackRGBA(7, 7, 7, 255)}},
        {"16-bit grey and alpha",
         {.imageType = 3, .pixelBits = 16, .descriptor = 8},
         {0xFF00, 0x80FF, 0x0064, 0x4007},
         {PackRGBA(0, 0, 0, 255), PackRGBA(255, 255, 255, 128), PackRGBA(100, 100, 100, 0),
          PackRGBA(7, 7, 7, 64)}},
    };
    const uint8_t corners[4] = {0x00, 0x10, 0x20, 0x30};  // bottom-left, bottom-right, top-left, top-right
    for (const Kind& k : kinds) {
        // Each of the six kinds is built raw and run-length at each of the four corners, 48
        // decodes in all.
        for (bool runLength : {false, true})
            for (uint8_t corner : corners) {
                SCOPED_TRACE(std::string(k.name) + (runLength ? ", run-length" : ", raw") + ", origin " +
                             std::to_string(corner >> 4));
                TgaFields fields = k.fields;
                // Only kinds that declare a map receive map24's 12 bytes, the true-colour kind
                // included, so its pixels start after them.
                if (fields.mapLength > 0) fields.map = map24;
                // Adding 8 gives the run-length type: 1 becomes 9, 2 becomes 10 and 3 becomes 11.
                if (runLength) fields.imageType = uint8_t(fields.imageType + 8);
                // Keeps the kind's attribute bits and replaces only the two origin bits.
                fields.descriptor = uint8_t((fields.descriptor & 0x0F) | corner);
                const bool top = corner & 0x20, right = corner & 0x10;
                for (int row = 0; row < 2; ++row) {
                    const int y = top ? row : 1 - row;
                    if (runLength) fields.data.push_back(1);  // a raw packet of two pixels
                    // Bytes per pixel come from the depth: (24 + 7) / 8 is 3 and (8 + 7) / 8 is 1.
                    for (int col = 0; col < 2; ++col)
                        TgaPut(fields.data, k.stored[y * 2 + (right ? 1 - col : col)],
                               (fields.pixelBits + 7) / 8);
                }
                const std::vector<uint8_t> bytes = BuildTga(fields);
                std::string error;
                const plat::Image img = plat::Image::DecodeMemory(bytes.data(), bytes.size(), &error);
                ASSERT_EQ(img.Width(), 2) << error;
                ASSERT_EQ(img.Height(), 2);
                // Whatever the corner, entry i is expected at (i % 2, i / 2).
                for (int i = 0; i < 4; ++i) EXPECT_EQ(img.GetPixel(i % 2, i / 2), k.expected[i]) << i;
            }
    }
}

TEST(ImageTgaTest, DataCutShortOrFarBelowWhatTheHeaderClaimsIsRefusedBeforeThePictureIsFilled) {
    // Pillow's 67x45 24-bit run-length TGA cut to 4,567 bytes, and its 18-byte header alone.
    const std::vector<uint8_t> cut =
        testsupport::ReadBytes((std::filesystem::path(TESS_TEST_DATA_DIR) / ".." / "fuzz" / "corpus" /
                                "image" / "tga-cut-in-half.tga")
                                   .string());
    // Checks that the corpus file is the 4,567-byte cut the cases below rely on.
    ASSERT_EQ(cut.size(), 4567u);
    // 16 KB files claiming 8192 x 8192 pixels (256 MB): refused on the header, before any pixel memory.
    auto claiming = [](uint8_t imageType, uint8_t pixelBits) {
        TgaFields fields{.imageType = imageType, .width = 8192, .height = 8192, .pixelBits = pixelBits};
        // Brings the whole file to 16,384 bytes, 18 of them header, far below what 8192 x 8192
        // pixels need.
        fields.data.assign(16 * 1024 - 18, 0x7F);
        return BuildTga(fields);
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // The header-alone case keeps only the first 18 bytes. The raw 24-bit case gives 67 * 45 * 3 -
    // 1 = 9,044 bytes where 9,045 are needed. The last case declares 8 bits a pixel in a
    // true-colour file and is expected to be refused for its depth.
    const Case cases[] = {
        {"run-length cut in half", cut, "cut short"},
        {"its header alone", std::vector<uint8_t>(cut.begin(), cut.begin() + 18), "bytes can hold"},
        {"raw 24-bit one byte short",
         BuildTga(
             {.width = 67, .height = 45, .pixelBits = 24, .data = std::vector<uint8_t>(67 * 45 * 3 - 1, 9)}),
         "cut short"},
        {"raw 24-bit claiming 8192 x 8192", claiming(2, 24), "bytes can hold"},
        {"run-length 24-bit claiming 8192 x 8192", claiming(10, 24), "bytes can hold"},
        {"raw 8-bit grey claiming 8192 x 8192", claiming(3, 8), "bytes can hold"},
        {"run-length 8-bit grey claiming 8192 x 8192", claiming(11, 8), "bytes can hold"},
        {"8-bit true colour", BuildTga({.width = 1, .height = 1, .pixelBits = 8, .data = {1}}),
         "bits a pixel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const plat::Image img = plat::Image::DecodeMemory(c.bytes.data(), c.bytes.size(), &error);
        // Every case must give an empty image and an error containing its `why` text.
        EXPECT_TRUE(img.IsEmpty());
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

}  // namespace
