// PNG pictures decode to the values their files store, whatever their depth, colour type, interlacing
// and gamma or colour-space chunks.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "platform/render/color.h"

namespace {

using plat::Image;
using plat::PackRGBA;

// A picture as the file stores it: one sample a channel in file units (0..65535 at 16 bits), plus the
// chunks that must leave those samples alone.
struct PngFixture {
    int width = 1;
    int height = 1;
    int depth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    // One entry per channel per pixel, rows top first; for a palette picture each entry is an
    // index. The count must be a multiple of `height`, since the row stride is derived from it.
    std::vector<uint16_t> samples;
    // Written as a PLTE chunk only when non-empty.
    std::vector<png_color> palette;
    // Alpha for the first palette entries, in order; written as tRNS.
    std::vector<png_byte> paletteAlpha;
    bool colorKey = false;
    png_color_16 key{};
    png_fixed_point fileGamma = 0;  // gAMA in 1/100000ths; 0 writes none
    bool srgb = false;              // sRGB with its gAMA and cHRM
    bool text = false;              // a tEXt chunk before the image data
    bool interlaced = false;

    // Each builder returns a changed copy and leaves the receiver as it was, so one base fixture
    // (such as `orange` in the gamma test) can feed several cases.
    PngFixture Key(png_color_16 value) const {
        PngFixture f = *this;
        f.colorKey = true;
        f.key = value;
        return f;
    }
    PngFixture Palette(std::vector<png_color> colors, std::vector<png_byte> alpha = {}) const {
        PngFixture f = *this;
        f.palette = std::move(colors);
        f.paletteAlpha = std::move(alpha);
        return f;
    }
    PngFixture Gamma(png_fixed_point value) const {
        PngFixture f = *this;
        f.fileGamma = value;
        return f;
    }
    PngFixture Srgb() const {
        PngFixture f = *this;
        f.srgb = true;
        return f;
    }
    PngFixture Text() const {
        PngFixture f = *this;
        f.text = true;
        return f;
    }
    PngFixture Interlaced() const {
        PngFixture f = *this;
        f.interlaced = true;
        return f;
    }
};

// `samples` must hold width × height × channels entries for the colour type, e.g. 5 × 3 RGBA needs
// 60.
PngFixture Png(int depth, int colorType, int width, int height, std::vector<uint16_t> samples) {
    PngFixture f;
    f.depth = depth;
    f.colorType = colorType;
    f.width = width;
    f.height = height;
    f.samples = std::move(samples);
    return f;
}

// libpng's write callback: the io pointer is the output vector handed to `png_set_write_fn`, so
// every chunk lands in memory in the order libpng emits it.
void AppendPngFixtureBytes(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Output goes to a vector, so there is nothing to flush.
void FlushPngFixture(png_structp) {}

// Written by the system libpng, so the decoder is checked against a file it did not make itself.
std::vector<uint8_t> EncodePngFixture(const PngFixture& f) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Must come before any write call, or libpng would write to its default stream instead of
    // `out`.
    png_set_write_fn(png, &out, AppendPngFixtureBytes, FlushPngFixture);
    png_set_IHDR(png, info, png_uint_32(f.width), png_uint_32(f.height), f.depth, f.colorType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // A palette colour type needs PLTE; the other cases leave `palette` empty, so none is written.
    if (!f.palette.empty()) png_set_PLTE(png, info, f.palette.data(), int(f.palette.size()));
    // One tRNS carries either the palette alphas or the colour key. With no palette alphas the
    // pointer may be null, but the count passed with it is then 0.
    if (!f.paletteAlpha.empty() || f.colorKey)
        png_set_tRNS(png, info, f.paletteAlpha.data(), int(f.paletteAlpha.size()),
                     f.colorKey ? &f.key : nullptr);
    // `fileGamma` of 0, the default, writes no gAMA at all.
    if (f.fileGamma > 0) png_set_gAMA_fixed(png, info, f.fileGamma);
    // Writes sRGB together with the gAMA and cHRM values that match it.
    if (f.srgb) png_set_sRGB_gAMA_and_cHRM(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_text text{};
    // Writable arrays, because `png_text` holds non-const `char*` fields.
    char key[] = "Comment", value[] = "drawn by hand";
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = key;
    text.text = value;
    if (f.text) png_set_text(png, info, &text, 1);
    // Writes the signature, IHDR and every ancillary chunk set above, so tEXt always precedes
    // IDAT, which the damage test relies on when it finds chunks by offset.
    png_write_info(png, info);
    // Below eight bits each sample is handed over as one byte, and libpng packs them into the row.
    // A 4-wide grey-1 row goes in as 4 bytes and is stored as 1.
    if (f.depth < 8) png_set_packing(png);
    const size_t sampleBytes = f.depth == 16 ? 2 : 1;
    std::vector<uint8_t> bytes;
    for (const uint16_t s : f.samples) {
        // Sixteen-bit samples go high byte first, as PNG stores them: 0x4040 becomes 0x40, 0x40.
        if (sampleBytes == 2) bytes.push_back(uint8_t(s >> 8));
        bytes.push_back(uint8_t(s));
    }
    // The stride comes from the unpacked bytes. For the 4x4 grey-1 ramp, 16 bytes / 4 rows = 4
    // bytes a row. For 5x3 RGBA 16, 120 / 3 = 40.
    const size_t stride = bytes.size() / size_t(f.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < f.height; ++y) rows.push_back(bytes.data() + size_t(y) * stride);
    // Takes whole rows; with Adam7 set in IHDR, libpng runs the seven passes itself and picks each
    // pass's pixels from these rows.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    // Frees both the write struct and the info struct. `out` already holds the whole file, IEND
    // included.
    png_destroy_write_struct(&png, &info);
    return out;
}

// Only `gray` is set; the other fields stay zero. For grey colour types only the grey field is
// used.
png_color_16 GreyKey(uint16_t grey) {
    png_color_16 key{};
    key.gray = grey;
    return key;
}

png_color_16 RgbKey(uint16_t r, uint16_t g, uint16_t b) {
    png_color_16 key{};
    key.red = r, key.green = g, key.blue = b;
    return key;
}

struct PngCase {
    const char* name;
    PngFixture file;
    // One packed value per pixel, indexed y × width + x, so its length must be width × height.
    std::vector<uint32_t> pixels;  // RGBA8 as decoded, rows top first
};

// Red sits in the low byte and alpha in the top, so PackRGBA(128, 64, 0, 192) prints as
// "rgba(128,64,0,192)". Comparing text makes a failing pixel readable by channel.
std::string RgbaText(uint32_t p) {
    return "rgba(" + std::to_string(p & 0xFF) + "," + std::to_string(p >> 8 & 0xFF) + "," +
           std::to_string(p >> 16 & 0xFF) + "," + std::to_string(p >> 24) + ")";
}

// Encodes with the system libpng, then decodes. The ASSERTs return only from this helper, so a
// size mismatch skips the pixel loop, which would otherwise index `pixels` past its end, while the
// caller's loop goes on to the next case.
void ExpectDecodesTo(const PngCase& c) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = EncodePngFixture(c.file);
    std::string error;
    // Fills `error` on failure; it is printed when the width check fails.
    const Image img = Image::DecodeMemory(bytes.data(), bytes.size(), &error);
    ASSERT_EQ(img.Width(), c.file.width) << error;
    ASSERT_EQ(img.Height(), c.file.height);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            EXPECT_EQ(RgbaText(img.GetPixel(x, y)), RgbaText(c.pixels[size_t(y * img.Width() + x)]))
                << "at " << x << "," << y;
}

// Grey samples 0..15 along a 4x4 picture, at depths 1, 2 and 4 as 0..max repeated.
std::vector<uint16_t> GreyRamp(int depth) {
    std::vector<uint16_t> s;
    // The sample is i mod 2^depth. At depth 1 that is 0,1,0,1…; at depth 2, 0..3 four times; at
    // depth 4, 0..15 once.
    for (uint16_t i = 0; i < 16; ++i) s.push_back(uint16_t(i % (1u << depth)));
    return s;
}

std::vector<uint32_t> GreyRampPixels(int depth) {
    std::vector<uint32_t> p;
    // The largest sample value at this depth: 1, 3 or 15.
    const int top = (1 << depth) - 1;
    for (uint16_t s : GreyRamp(depth)) {
        // Scales the sample to eight bits. 255 divides evenly by 1, 3 and 15, so this is exact: at
        // depth 2, 1 → 85, 2 → 170, 3 → 255.
        const uint8_t v = uint8_t(s * 255 / top);
        p.push_back(PackRGBA(v, v, v, 255));
    }
    return p;
}

TEST(ImagePngTest, EveryKindDecodesToItsStoredValues) {
    const uint32_t opaqueGrey = PackRGBA(128, 128, 128, 255);
    std::vector<png_color> palette4 = {{255, 0, 0}, {0, 200, 0}, {10, 20, 30}, {250, 240, 230}};
    // Each of the 15 pixels gets different values, so a pixel placed by the wrong Adam7 pass fails
    // the comparison.
    std::vector<uint16_t> interlaced;  // 5x3 RGBA, every pixel its own
    std::vector<uint32_t> interlacedPixels;
    // All four expressions stay within 0..255 for i up to 14 (the largest is 14 × 17 = 238), so
    // the uint8_t casts lose nothing.
    for (uint16_t i = 0; i < 15; ++i) {
        interlaced.insert(interlaced.end(),
                          {uint16_t(i * 17), uint16_t(255 - i), uint16_t(i * 3), uint16_t(100 + i)});
        interlacedPixels.push_back(
            PackRGBA(uint8_t(i * 17), uint8_t(255 - i), uint8_t(i * 3), uint8_t(100 + i)));
    }
    std::vector<uint16_t> interlaced16;
    // Multiplying by 257 puts the 8-bit value in both bytes, e.g. 17 → 0x1111. Taking the high
    // byte and rounding to eight bits then give the same value, so `interlacedPixels` serves both
    // depths.
    for (uint16_t s : interlaced) interlaced16.push_back(uint16_t(s * 257));
    constexpr int kGrey = PNG_COLOR_TYPE_GRAY, kGreyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA,
                  kRgb = PNG_COLOR_TYPE_RGB, kRgba = PNG_COLOR_TYPE_RGBA, kPalette = PNG_COLOR_TYPE_PALETTE;
    // Each entry is a name, the file to write, and the pixels expected back.
    const PngCase cases[] = {
        // Sixteen-bit samples 0x8080, 0x4040, 0xC0C0 are 128, 64 and 192 at eight bits.
        {"grey 16", Png(16, kGrey, 1, 1, {0x8080}), {opaqueGrey}},
        {"grey + alpha 16", Png(16, kGreyAlpha, 1, 1, {0x8080, 0x4040}), {PackRGBA(128, 128, 128, 64)}},
        {"RGB 16", Png(16, kRgb, 1, 1, {0x8080, 0x4040, 0xFFFF}), {PackRGBA(128, 64, 255, 255)}},
        {"RGBA 16", Png(16, kRgba, 1, 1, {0x8080, 0x4040, 0x0000, 0xC0C0}), {PackRGBA(128, 64, 0, 192)}},
        {"RGBA 16 interlaced", Png(16, kRgba, 5, 3, interlaced16).Interlaced(), interlacedPixels},
        // The colour key is matched on the sixteen-bit sample: 0x8081 is also 128, but opaque.
        {"grey 16 with a colour key",
         Png(16, kGrey, 2, 1, {0x8080, 0x8081}).Key(GreyKey(0x8080)),
         {PackRGBA(128, 128, 128, 0), opaqueGrey}},
        {"RGB 16 with a colour key",
         Png(16, kRgb, 2, 1, {0x8080, 0x4040, 0xFFFF, 0x8080, 0x4040, 0xFFFE})
             .Key(RgbKey(0x8080, 0x4040, 0xFFFF)),
         {PackRGBA(128, 64, 255, 0), PackRGBA(128, 64, 255, 255)}},
        {"grey 1", Png(1, kGrey, 4, 4, GreyRamp(1)), GreyRampPixels(1)},
        {"grey 2", Png(2, kGrey, 4, 4, GreyRamp(2)), GreyRampPixels(2)},
        {"grey 4", Png(4, kGrey, 4, 4, GreyRamp(4)), GreyRampPixels(4)},
        {"grey 2 with a colour key",
         Png(2, kGrey, 2, 1, {1, 2}).Key(GreyKey(1)),
         {PackRGBA(85, 85, 85, 0), PackRGBA(170, 170, 170, 255)}},
        {"grey 8 interlaced",
         Png(8, kGrey, 3, 3, {0, 10, 20, 30, 40, 50, 60, 70, 80}).Interlaced(),
         {PackRGBA(0, 0, 0, 255), PackRGBA(10, 10, 10, 255), PackRGBA(20, 20, 20, 255),
          PackRGBA(30, 30, 30, 255), PackRGBA(40, 40, 40, 255), PackRGBA(50, 50, 50, 255),
          PackRGBA(60, 60, 60, 255), PackRGBA(70, 70, 70, 255), PackRGBA(80, 80, 80, 255)}},
        {"grey + alpha 8", Png(8, kGreyAlpha, 1, 1, {77, 33}), {PackRGBA(77, 77, 77, 33)}},
        {"RGB 8 with a colour key",
         Png(8, kRgb, 2, 1, {200, 100, 50, 200, 100, 51}).Key(RgbKey(200, 100, 50)),
         {PackRGBA(200, 100, 50, 0), PackRGBA(200, 100, 51, 255)}},
        {"RGBA 8 interlaced", Png(8, kRgba, 5, 3, interlaced).Interlaced(), interlacedPixels},
        // Palette entries past the tRNS entries are opaque.
        {"palette 2 with alpha",
         Png(2, kPalette, 4, 1, {0, 1, 2, 3}).Palette(palette4, {0, 128}),
         {PackRGBA(255, 0, 0, 0), PackRGBA(0, 200, 0, 128), PackRGBA(10, 20, 30, 255),
          PackRGBA(250, 240, 230, 255)}},
        {"palette 8 interlaced",
         Png(8, kPalette, 3, 2, {3, 2, 1, 0, 3, 2}).Palette(palette4).Interlaced(),
         {PackRGBA(250, 240, 230, 255), PackRGBA(10, 20, 30, 255), PackRGBA(0, 200, 0, 255),
          PackRGBA(255, 0, 0, 255), PackRGBA(250, 240, 230, 255), PackRGBA(10, 20, 30, 255)}},
    };
    // Each case runs on its own; a failure is labelled with its name through SCOPED_TRACE.
    for (const PngCase& c : cases) ExpectDecodesTo(c);
}

TEST(ImagePngTest, GammaAndColourSpaceChunksLeaveTheStoredColours) {
    constexpr png_fixed_point kMacGamma = 55556;  // 1/1.8
    constexpr png_fixed_point kLinear = 100000;
    const std::vector<png_color> palette = {{200, 100, 50}, {16, 32, 64}};
    // Copied by each builder below, each case adding one chunk to the same stored colour.
    const PngFixture orange = Png(8, PNG_COLOR_TYPE_RGB, 1, 1, {200, 100, 50});
    const uint32_t orangePixel = PackRGBA(200, 100, 50, 255);
    const PngCase cases[] = {
        {"RGB 8, gAMA 1/1.8", orange.Gamma(kMacGamma), {orangePixel}},
        {"RGB 8, gAMA 1.0", orange.Gamma(kLinear), {orangePixel}},
        {"RGB 8, sRGB", orange.Srgb(), {orangePixel}},
        {"RGBA 8, gAMA 1/1.8",
         Png(8, PNG_COLOR_TYPE_RGBA, 1, 1, {200, 100, 50, 128}).Gamma(kMacGamma),
         {PackRGBA(200, 100, 50, 128)}},
        {"grey 16, gAMA 1.0",
         Png(16, PNG_COLOR_TYPE_GRAY, 1, 1, {0x4040}).Gamma(kLinear),
         {PackRGBA(64, 64, 64, 255)}},
        // The key picked in the artist's tool still matches its pixels.
        {"RGB 8 with a colour key, gAMA 1/1.8",
         Png(8, PNG_COLOR_TYPE_RGB, 2, 1, {200, 100, 50, 16, 32, 64})
             .Key(RgbKey(200, 100, 50))
             .Gamma(kMacGamma),
         {PackRGBA(200, 100, 50, 0), PackRGBA(16, 32, 64, 255)}},
        {"palette with alpha, gAMA 1/1.8",
         Png(8, PNG_COLOR_TYPE_PALETTE, 2, 1, {0, 1}).Palette(palette, {128}).Gamma(kMacGamma),
         {PackRGBA(200, 100, 50, 128), PackRGBA(16, 32, 64, 255)}},
    };
    // In every case the expected pixels equal the stored samples, whatever the gAMA or sRGB chunk
    // says.
    for (const PngCase& c : cases) ExpectDecodesTo(c);
}

// The four bytes at `at` as a big-endian chunk data length.
size_t PngChunkLength(const std::vector<uint8_t>& png, size_t at) {
    return size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
}

// Where a chunk of the given type starts (at its length field) in a PNG, or 0.
size_t PngChunkAt(const std::vector<uint8_t>& png, const char* type) {
    // Chunks start after the 8-byte signature. Each takes 12 bytes plus its data: length, type,
    // data and CRC. IHDR at 8 with length 13 puts the next chunk at 33. `at + 8 <= size` keeps the
    // length and type readable.
    for (size_t at = 8; at + 8 <= png.size(); at += 12 + PngChunkLength(png, at))
        if (std::memcmp(png.data() + at + 4, type, 4) == 0) return at;
    // 0 can serve as "not found" because offset 0 is always the signature, never a chunk.
    return 0;
}

TEST(ImagePngTest, DamageOutsideThePixelsIsDroppedAndDamageInsideOrAnOversizedHeaderIsAnError) {
    // 3x2 RGB, 18 samples all 90, with a tEXt chunk so there is an ancillary chunk to damage.
    const std::vector<uint8_t> good =
        EncodePngFixture(Png(8, PNG_COLOR_TYPE_RGB, 3, 2, std::vector<uint16_t>(18, 90)).Text());
    const size_t text = PngChunkAt(good, "tEXt"), idat = PngChunkAt(good, "IDAT"),
                 iend = PngChunkAt(good, "IEND");
    // Guards the 0 "not found" value before any offset is used.
    ASSERT_TRUE(text != 0 && idat != 0 && iend != 0);
    auto withCrcBroken = [&](size_t chunk) {
        std::vector<uint8_t> bytes = good;
        // The CRC follows the data at chunk + 8 + length; this flips bits in its last byte. For
        // the tEXt chunk, "Comment", a zero byte and "drawn by hand" make length 21, so byte chunk
        // + 32 changes.
        bytes[chunk + 11 + PngChunkLength(good, chunk)] ^= 0x5A;
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // A substring the error message must contain.
        const char* why;  // null: decodes
    };
    // "no IEND" keeps every byte before IEND. "cut inside" keeps IDAT's length, type and just 4 of
    // its data bytes (8 + 4 = 12).
    const Case cases[] = {
        {"text chunk with a bad CRC", withCrcBroken(text), nullptr},
        {"no IEND", std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(iend)), nullptr},
        {"image data with a bad CRC", withCrcBroken(idat), "IDAT: CRC error"},
        {"cut inside the image data",
         std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(idat + 12)), "undecodable PNG"},
        // Refused on its header, before libpng or the decoder takes memory for its rows.
        {"wider than the limit",
         EncodePngFixture(
             Png(1, PNG_COLOR_TYPE_GRAY, Image::kMaxSide + 1, 1, std::vector<uint16_t>(Image::kMaxSide + 1))),
         "limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const Image img = Image::DecodeMemory(c.bytes.data(), c.bytes.size(), &error);
        // A picture that decodes must come out whole, so the last pixel (2, 1) must still hold the
        // stored 90.
        if (c.why == nullptr) {
            ASSERT_EQ(img.Width(), 3) << error;
            EXPECT_EQ(img.GetPixel(2, 1), PackRGBA(90, 90, 90, 255));
        } else {
            // Every error case must give an empty picture.
            EXPECT_TRUE(img.IsEmpty());
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
        }
    }
}

// A w x h picture of one sample value (palette index 0 of a one-colour palette), rows written one by one
// at zlib's best compression, as an image program saves a flat picture.
std::vector<uint8_t> EncodeFlatPng(int w, int h, int depth, int colorType, bool interlaced, uint8_t sample) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPngFixtureBytes, FlushPngFixture);
    // zlib's best level makes the flat rows compress close to deflate's limit, the case the last
    // test means to cover.
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colour = {sample, sample, sample};
    // A one-entry palette of the sample's grey. Palette rows hold index 0 instead of the sample.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, &colour, 1);
    png_write_info(png, info);
    // Read after `png_write_info`, from the colour type in IHDR: 1 for grey and palette.
    const int channels = png_get_channels(png, info);
    // Bytes per packed row, rounded up. At 2100 px and 2 bits that is 4200 bits, so 525 bytes. The
    // whole row is the one byte; the test only passes 0, so every packed sample is 0.
    std::vector<uint8_t> row((size_t(w) * size_t(channels) * size_t(depth) + 7) / 8,
                             colorType == PNG_COLOR_TYPE_PALETTE ? 0 : sample);
    // Returns 7 for Adam7 and 1 otherwise. With it set, libpng takes the full row each pass and
    // keeps that pass's pixels, so the same row is fed `h` times a pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The header of a w x h picture of the kind, then `imageDataBytes` of image data: a zlib stream of stored
// zero bytes, which inflates to what it holds and no more.
std::vector<uint8_t> PngClaiming(int w, int h, int depth, int colorType, bool interlaced,
                                 size_t imageDataBytes) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPngFixtureBytes, FlushPngFixture);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Only a palette picture gets a PLTE, of one grey entry.
    png_color colour = {90, 90, 90};
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, &colour, 1);
    // Writes the signature and IHDR, plus PLTE for a palette picture; the image data is written by
    // hand below.
    png_write_info(png, info);
    // A zlib header: deflate with a 32 KiB window and valid check bits.
    std::vector<uint8_t> data = {0x78, 0x01};
    // Adds stored blocks, each 5 header bytes plus up to 65535 zero bytes, until the stream
    // reaches `imageDataBytes`. For 2000: n = 2000 − 2 − 5 = 1993, one final block, 2000 bytes in
    // all. For 14000: one block of 13993.
    while (data.size() + 5 < imageDataBytes) {
        const size_t n = std::min<size_t>(imageDataBytes - data.size() - 5, 65535);
        const bool last = data.size() + 5 + n >= imageDataBytes;
        // A first byte of 1 marks the final stored block, 0 one more to come. Then LEN in
        // little-endian order, then its one's complement NLEN.
        data.insert(data.end(),
                    {uint8_t(last ? 1 : 0), uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        data.insert(data.end(), n, 0);
    }
    const png_byte idat[5] = "IDAT", iend[5] = "IEND";
    // `png_write_chunk` adds the length and CRC, so the chunk itself is well formed and only its
    // contents fall short of the header's claim.
    png_write_chunk(png, idat, data.data(), data.size());
    // IEND is written directly, without `png_write_end`.
    png_write_chunk(png, iend, nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(ImagePngTest, FilesClaimingMoreRowsThanTheirImageDataCanInflateToAreRefused) {
    constexpr int kGrey = PNG_COLOR_TYPE_GRAY, kRgb = PNG_COLOR_TYPE_RGB, kRgba = PNG_COLOR_TYPE_RGBA,
                  kPalette = PNG_COLOR_TYPE_PALETTE;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // 14,000 bytes inflate to 14.4 MB at most: far from the rows of an 8192x8192 picture of eight or more
    // bits a pixel, refused on the header. One bit a pixel fits that bound, so the rows are read first and
    // run out long before the picture's 256 MB would be taken.
    const Case cases[] = {
        {"RGBA 8", PngClaiming(8192, 8192, 8, kRgba, false, 14000), "can hold"},
        {"RGBA 8 interlaced", PngClaiming(8192, 8192, 8, kRgba, true, 14000), "can hold"},
        {"RGB 16", PngClaiming(8192, 8192, 16, kRgb, false, 14000), "can hold"},
        {"grey 8", PngClaiming(8192, 8192, 8, kGrey, false, 14000), "can hold"},
        {"palette 8", PngClaiming(8192, 8192, 8, kPalette, false, 14000), "can hold"},
        // 4096 rows of a filter byte and 512 bytes need 2,036 bytes at the least.
        {"grey 1, 4096x4096, 2,000 bytes", PngClaiming(4096, 4096, 1, kGrey, false, 2000), "can hold"},
        {"grey 1", PngClaiming(8192, 8192, 1, kGrey, false, 14000), "undecodable PNG"},
    };
    // Every case must be refused. `why` tells apart a refusal on the header ("can hold") from one
    // after the data runs out ("undecodable PNG").
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const Image img = Image::DecodeMemory(c.bytes.data(), c.bytes.size(), &error);
        // RGBA 8 at 8192 wide needs 8192 × (1 + 32768) bytes, about 268 MB, against 14000 × 1032 ≈
        // 14.4 MB. Grey 1 needs 8192 × 1025 ≈ 8.4 MB, inside the bound, so it gets past the header
        // check. For 4096 × 4096 at 1 bit, 4096 × 513 / 1032 ≈ 2036.1.
        EXPECT_TRUE(img.IsEmpty());
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(ImagePngTest, FlatPicturesDecodeAtAnySizeTheirImageDataHolds) {
    // zlib at its best packs a flat picture's rows near deflate's limit of 1032 bytes a byte, the bound the
    // decoder checks against. A picture of over 16 MB that inflates that far is read twice, once to check
    // its rows.
    struct Case {
        const char* name;
        int width;
        int height;
        int depth;
        int colorType;
        bool interlaced;
    };
    // 2100 × 2048 pixels at four bytes each is 17,203,200 bytes, just over 16 MB, the size at
    // which the rows are read twice.
    const Case cases[] = {
        {"grey 8", 512, 512, 8, PNG_COLOR_TYPE_GRAY, false},
        {"grey 1", 1024, 1024, 1, PNG_COLOR_TYPE_GRAY, false},
        {"palette 1 interlaced", 1024, 1024, 1, PNG_COLOR_TYPE_PALETTE, true},
        {"grey 2 interlaced, over 16 MB", 2100, 2048, 2, PNG_COLOR_TYPE_GRAY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sample 0 throughout, so every pixel should decode as opaque black, palette index 0
        // included.
        const std::vector<uint8_t> png =
            EncodeFlatPng(c.width, c.height, c.depth, c.colorType, c.interlaced, 0);
        std::string error;
        const Image img = Image::DecodeMemory(png.data(), png.size(), &error);
        ASSERT_EQ(img.Width(), c.width) << error;
        ASSERT_EQ(img.Height(), c.height);
        // Only the first and the last pixel are checked, which shows the rows were read to the
        // end.
        EXPECT_EQ(img.GetPixel(0, 0), PackRGBA(0, 0, 0, 255));
        EXPECT_EQ(img.GetPixel(c.width - 1, c.height - 1), PackRGBA(0, 0, 0, 255));
    }
}

}  // namespace
