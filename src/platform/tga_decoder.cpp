// The TGA kinds stb_image gets wrong, read here from the 18-byte header on: 15- and 16-bit true colour
// (stb drops the attribute bit that carries alpha) and colour maps whose first entry has an index other
// than 0 (stb looks indexes up as if the map started at 0). Raw and run-length data, every origin corner.
// Colours follow ImageMagick: 5-bit fields scale as v * 255 / 31, an index outside the map is black.
#include <algorithm>
#include <climits>

#include "platform/byte_fields.h"
#include "platform/image.h"
#include "platform/image_decoders.h"

namespace plat {

namespace {

constexpr size_t kTgaHeaderBytes = 18;
constexpr uint32_t kTgaMapped = 1, kTgaTrueColour = 2, kTgaMappedRle = 9, kTgaTrueColourRle = 10;
constexpr uint32_t kTgaBlack = 0xFF000000u;

// Raw data holds at least a byte a pixel; a run-length packet of two bytes repeats a pixel 128 times.
constexpr uint64_t kTgaRawPixelsPerByte = 1;
constexpr uint64_t kTgaRlePixelsPerByte = 64;

struct TgaHeader {
    uint32_t idBytes = 0;
    uint32_t mapType = 0;
    uint32_t imageType = 0;
    uint32_t mapFirst = 0;
    uint32_t mapLength = 0;
    uint32_t mapEntryBits = 0;
    int width = 0;
    int height = 0;
    uint32_t pixelBits = 0;
    uint32_t descriptor = 0;

    bool Mapped() const { return imageType == kTgaMapped || imageType == kTgaMappedRle; }
    bool RunLength() const { return imageType == kTgaMappedRle || imageType == kTgaTrueColourRle; }
    uint32_t PixelBytes() const { return (pixelBits + 7) / 8; }
    uint32_t MapEntryBytes() const { return (mapEntryBits + 7) / 8; }
};

TgaHeader ReadTgaHeader(std::span<const uint8_t> b) {
    TgaHeader h;
    h.idBytes = b[0];
    h.mapType = b[1];
    h.imageType = b[2];
    h.mapFirst = LoadLe16(b, 3);
    h.mapLength = LoadLe16(b, 5);
    h.mapEntryBits = b[7];
    h.width = int(LoadLe16(b, 12));
    h.height = int(LoadLe16(b, 14));
    h.pixelBits = b[16];
    h.descriptor = b[17];
    return h;
}

bool TgaMapEntryBitsValid(uint32_t bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// A 5-5-5 colour; alpha from the top bit when the file says it carries alpha.
uint32_t TgaColour16(uint32_t v, bool topBitIsAlpha) {
    const uint32_t r = (v >> 10 & 31) * 255 / 31, g = (v >> 5 & 31) * 255 / 31, b = (v & 31) * 255 / 31;
    const uint32_t a = !topBitIsAlpha || (v & 0x8000) ? 255 : 0;
    return r | g << 8 | b << 16 | a << 24;
}

uint32_t TgaMapEntry(const uint8_t* p, uint32_t bits) {
    if (bits <= 16) return TgaColour16(uint32_t(p[0]) | uint32_t(p[1]) << 8, false);
    const uint32_t a = bits == 32 ? p[3] : 255;
    return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | a << 24;
}

// Turns one stored pixel into a colour: through the map for colour-mapped files, else as 5-5-5.
struct TgaPalette {
    std::vector<uint32_t> colours;
    uint32_t first = 0;
    bool mapped = false;
    bool topBitIsAlpha = false;

    uint32_t Colour(uint32_t value) const {
        if (!mapped) return TgaColour16(value, topBitIsAlpha);
        if (value < first || value - first >= colours.size()) return kTgaBlack;
        return colours[value - first];
    }
};

}  // namespace

bool IsTgaForOwnReader(std::span<const uint8_t> bytes) {
    if (bytes.size() < kTgaHeaderBytes) return false;
    const TgaHeader h = ReadTgaHeader(bytes);
    if (h.mapType > 1) return false;
    if (h.imageType == kTgaTrueColour || h.imageType == kTgaTrueColourRle)
        return (h.pixelBits == 15 || h.pixelBits == 16) &&
               (h.mapType == 0 || TgaMapEntryBitsValid(h.mapEntryBits));
    if (h.Mapped())
        return h.mapType == 1 && h.mapFirst != 0 && (h.pixelBits == 8 || h.pixelBits == 16) &&
               TgaMapEntryBitsValid(h.mapEntryBits);
    return false;
}

bool DecodeTga(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error) {
    if (!IsTgaForOwnReader(bytes)) {
        error = "not a TGA this reader takes";
        return false;
    }
    const TgaHeader h = ReadTgaHeader(bytes);
    if (!DecodeSizeAllowed(h.width, h.height, bytes.size(),
                           h.RunLength() ? kTgaRlePixelsPerByte : kTgaRawPixelsPerByte, error))
        return false;
    // The map is stored even when true-colour pixels do not use it; both are skipped or read in full.
    const uint64_t mapAt = kTgaHeaderBytes + uint64_t(h.idBytes);
    const uint64_t mapBytes = h.mapType == 1 ? uint64_t(h.mapLength) * h.MapEntryBytes() : 0;
    if (mapAt + mapBytes > bytes.size()) {
        error = "TGA colour map cut short";
        return false;
    }
    TgaPalette palette;
    palette.mapped = h.Mapped();
    palette.first = h.mapFirst;
    palette.topBitIsAlpha = h.pixelBits == 16 && (h.descriptor & 0x0F) != 0;
    if (palette.mapped) {
        palette.colours.resize(h.mapLength);
        for (uint32_t i = 0; i < h.mapLength; ++i)
            palette.colours[i] =
                TgaMapEntry(bytes.data() + mapAt + uint64_t(i) * h.MapEntryBytes(), h.mapEntryBits);
    }

    const size_t pixelCount = size_t(h.width) * size_t(h.height);
    const uint32_t pixelBytes = h.PixelBytes();
    size_t at = size_t(mapAt + mapBytes);
    auto readValue = [&](uint32_t& value) {
        if (bytes.size() - at < pixelBytes) return false;
        value = pixelBytes == 1 ? bytes[at] : LoadLe16(bytes, at);
        at += pixelBytes;
        return true;
    };
    // Pixels come in file order, rows from the origin corner the descriptor names.
    const bool topFirst = (h.descriptor & 0x20) != 0, rightFirst = (h.descriptor & 0x10) != 0;
    const size_t w = size_t(h.width), rows = size_t(h.height);
    out.pixels.assign(pixelCount, 0);
    auto place = [&](size_t n, uint32_t colour) {
        const size_t x = n % w, y = n / w;
        out.pixels[(topFirst ? y : rows - 1 - y) * w + (rightFirst ? w - 1 - x : x)] = colour;
    };
    size_t n = 0;
    bool cut = false;
    while (n < pixelCount && !cut) {
        uint32_t count = 1;
        bool repeat = false;
        if (h.RunLength()) {
            if (at >= bytes.size()) break;
            const uint8_t packet = bytes[at++];
            count = (packet & 0x7Fu) + 1;
            repeat = (packet & 0x80u) != 0;
        }
        uint32_t value = 0;
        if (repeat && !readValue(value)) break;
        for (uint32_t i = 0; i < count && n < pixelCount; ++i) {
            if (!repeat && !readValue(value)) {
                cut = true;
                break;
            }
            place(n++, palette.Colour(value));
        }
    }
    if (n < pixelCount) {
        out = DecodedPixels();
        error = "TGA pixel data cut short";
        return false;
    }
    out.width = h.width;
    out.height = h.height;
    return true;
}

}  // namespace plat
