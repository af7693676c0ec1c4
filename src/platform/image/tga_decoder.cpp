// TGA, every kind, read here from the 18-byte header on: colour-mapped (8- or 16-bit indexes, maps of 15
// to 32 bits that may start past index 0), true colour of 15, 16, 24 and 32 bits (a 16-bit pixel's top bit
// is alpha when the header gives one attribute bit), and grey of 8 bits or 8 bits with 8 of alpha. Raw and
// run-length data, every origin corner. A colour map beside true-colour or grey pixels is skipped unread.
// Colours follow ImageMagick: 5-bit fields scale as v * 255 / 31, an index outside the map is black.
#include <algorithm>
#include <climits>

#include "platform/image/image.h"
#include "platform/image/image_decoders.h"
#include "platform/system/byte_fields.h"

namespace plat {

namespace {

constexpr size_t kTgaHeaderBytes = 18;
constexpr uint32_t kTgaMapped = 1, kTgaTrueColour = 2, kTgaGrey = 3;
constexpr uint32_t kTgaRunLength = 8;  // added to the kind for run-length data
constexpr uint32_t kTgaBlack = 0xFF000000u;
// A run-length packet is a count byte and one pixel, and stands for at most 128 pixels.
constexpr uint64_t kTgaMaxRun = 128;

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

    uint32_t Kind() const { return imageType & ~kTgaRunLength; }
    bool Mapped() const { return Kind() == kTgaMapped; }
    bool RunLength() const { return (imageType & kTgaRunLength) != 0; }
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

// Turns one stored pixel (its bytes little-endian) into a colour, by the header's kind and depth.
struct TgaPalette {
    std::vector<uint32_t> colours;
    uint32_t first = 0;
    uint32_t kind = kTgaTrueColour;
    uint32_t pixelBits = 0;
    bool topBitIsAlpha = false;

    uint32_t Colour(uint32_t value) const {
        if (kind == kTgaMapped) {
            if (value < first || value - first >= colours.size()) return kTgaBlack;
            return colours[value - first];
        }
        if (kind == kTgaGrey) {
            const uint32_t grey = value & 0xFF, alpha = pixelBits == 16 ? value >> 8 : 255;
            return grey | grey << 8 | grey << 16 | alpha << 24;
        }
        if (pixelBits <= 16) return TgaColour16(value, topBitIsAlpha);
        // B, G, R and, at 32 bits, alpha as stored.
        const uint32_t alpha = pixelBits == 32 ? value >> 24 : 255;
        return (value >> 16 & 0xFF) | (value & 0xFF00) | (value & 0xFF) << 16 | alpha << 24;
    }
};

// The reason a header's pixel depth does not fit its kind, or empty.
std::string TgaDepthProblem(const TgaHeader& h) {
    const uint32_t bits = h.pixelBits;
    bool ok = false;
    if (h.Mapped())
        ok = h.mapType == 1 && (bits == 8 || bits == 16) && TgaMapEntryBitsValid(h.mapEntryBits);
    else if (h.Kind() == kTgaTrueColour)
        ok = bits == 15 || bits == 16 || bits == 24 || bits == 32;
    else
        ok = bits == 8 || bits == 16;
    if (ok) return {};
    if (h.Mapped() && h.mapType != 1) return "colour-mapped TGA without a colour map";
    if (h.Mapped() && !TgaMapEntryBitsValid(h.mapEntryBits))
        return "TGA colour map of " + std::to_string(h.mapEntryBits) + "-bit entries is not supported";
    return "TGA of image type " + std::to_string(h.imageType) + " at " + std::to_string(bits) +
           " bits a pixel is not supported";
}

}  // namespace

bool IsTga(std::span<const uint8_t> bytes) {
    if (bytes.size() < kTgaHeaderBytes) return false;
    const TgaHeader h = ReadTgaHeader(bytes);
    const uint32_t kind = h.Kind();
    return h.mapType <= 1 && (h.imageType & ~(kTgaRunLength | 3u)) == 0 && kind >= kTgaMapped &&
           kind <= kTgaGrey;
}

bool DecodeTga(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error) {
    if (!IsTga(bytes)) {
        error = "not a TGA";
        return false;
    }
    const TgaHeader h = ReadTgaHeader(bytes);
    error = TgaDepthProblem(h);
    if (!error.empty()) return false;
    // Raw data takes at least a byte a pixel; a run-length packet of 1 + PixelBytes() bytes repeats a pixel
    // at most 128 times.
    const uint64_t perByte = h.RunLength() ? kTgaMaxRun / (1 + h.PixelBytes()) : 1;
    if (!DecodeSizeAllowed(h.width, h.height, bytes.size(), perByte, error)) return false;
    // The map is stored even when true-colour pixels do not use it: read in full or skipped whole.
    const uint64_t mapAt = kTgaHeaderBytes + uint64_t(h.idBytes);
    const uint64_t mapBytes = h.mapType == 1 ? uint64_t(h.mapLength) * h.MapEntryBytes() : 0;
    if (mapAt + mapBytes > bytes.size()) {
        error = "TGA colour map cut short";
        return false;
    }
    TgaPalette palette;
    palette.kind = h.Kind();
    palette.pixelBits = h.pixelBits;
    palette.first = h.mapFirst;
    palette.topBitIsAlpha = h.pixelBits == 16 && (h.descriptor & 0x0F) != 0;
    if (h.Mapped()) {
        palette.colours.resize(h.mapLength);
        for (uint32_t i = 0; i < h.mapLength; ++i)
            palette.colours[i] =
                TgaMapEntry(bytes.data() + mapAt + uint64_t(i) * h.MapEntryBytes(), h.mapEntryBits);
    }

    const size_t pixelCount = size_t(h.width) * size_t(h.height);
    const uint32_t pixelBytes = h.PixelBytes();
    size_t at = size_t(mapAt + mapBytes);
    // Raw data cut short is known from the header: refused before the picture takes memory.
    if (!h.RunLength() && uint64_t(pixelCount) * pixelBytes > bytes.size() - at) {
        error = "TGA pixel data cut short";
        return false;
    }
    auto readValue = [&](uint32_t& value) {
        if (bytes.size() - at < pixelBytes) return false;
        value = 0;
        for (uint32_t i = 0; i < pixelBytes; ++i) value |= uint32_t(bytes[at + i]) << (8 * i);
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
