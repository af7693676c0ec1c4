// BMP through SDL's reader, which takes every layout Windows and OS/2 tools write: top-down and bottom-up
// rows, RLE4 and RLE8 with all their escapes, 12- to 124-byte headers and bitfields. Around it, this file
// reads the header itself to cap the size before SDL allocates, refuses what SDL would misread, turns
// palette indexes into colours against the entries the file really holds, and reads the bitfield rows
// whose masks SDL has no pixel format for.
#include <SDL.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>

#include "platform/image/image.h"
#include "platform/image/image_decoders.h"
#include "platform/system/byte_fields.h"

namespace plat {

namespace {

constexpr uint32_t kBmpRgb = 0;
constexpr uint32_t kBmpRle8 = 1;
constexpr uint32_t kBmpRle4 = 2;
constexpr uint32_t kBmpBitfields = 3;

// Uncompressed rows hold at least one byte per 8 pixels (1 bit a pixel): a first cap before the rows are
// counted exactly.
constexpr uint64_t kBmpRowPixelsPerByte = 8;
// Run-length data fills a pixel only through its runs: a code of two bytes repeats one index up to 255
// times, an absolute run stores one or two pixels a byte. Deltas, row ends and the end of the bitmap leave
// the pixels they pass at index 0 (SDL's surface starts zeroed) and cost a few bytes whatever they skip,
// so they buy no memory: the picture takes at most 256 pixels for each byte of runs. Runs of 255 fill
// 127.5 pixels a byte, so a picture stored in the longest runs may leave up to half of itself to skips, and
// a sprite of short runs far more (its transparent margins); one made mostly of skips (the end code alone
// claiming 8192 x 8192) is refused.
constexpr uint64_t kBmpRlePixelsPerByte = 256;
// SDL's run-length reader counts a row's columns in an int that only an end of row resets, and a byte of
// runs or deltas can move it by at most 128 columns: below 16 MiB of input it cannot overflow. No real
// run-length picture is that large (a full 16384 x 1024 screen of distinct bytes takes about 16 MiB).
constexpr size_t kBmpMaxRleBytes = size_t(16) << 20;

constexpr size_t kBmpFileHeaderBytes = 14;
constexpr uint32_t kOs2HeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;

// What the header says, in the terms SDL reads it: OS/2's 12-byte header has 16-bit unsigned sides, every
// other header (40 bytes and up) starts with the Windows fields.
struct BmpLayout {
    uint32_t dataOffset = 0;
    uint32_t headerBytes = 0;
    int64_t width = 0;
    int64_t height = 0;  // negative: rows stored top first
    uint32_t bitsPerPixel = 0;
    uint32_t compression = kBmpRgb;
};

bool ReadBmpLayout(std::span<const uint8_t> bytes, BmpLayout& layout, std::string& error) {
    if (bytes.size() < kBmpFileHeaderBytes + 4) {
        error = "BMP header cut short";
        return false;
    }
    layout.dataOffset = LoadLe32(bytes, 10);
    layout.headerBytes = LoadLe32(bytes, 14);
    if (layout.headerBytes == kOs2HeaderBytes) {
        if (bytes.size() < kBmpFileHeaderBytes + kOs2HeaderBytes) {
            error = "BMP header cut short";
            return false;
        }
        layout.width = LoadLe16(bytes, 18);
        layout.height = LoadLe16(bytes, 20);
        layout.bitsPerPixel = LoadLe16(bytes, 24);
        return true;
    }
    if (layout.headerBytes < kInfoHeaderBytes) {
        error = "BMP header of " + std::to_string(layout.headerBytes) + " bytes is not supported";
        return false;
    }
    if (bytes.size() < kBmpFileHeaderBytes + kInfoHeaderBytes) {
        error = "BMP header cut short";
        return false;
    }
    layout.width = int32_t(LoadLe32(bytes, 18));
    layout.height = int32_t(LoadLe32(bytes, 22));
    layout.bitsPerPixel = LoadLe16(bytes, 28);
    layout.compression = LoadLe32(bytes, 30);
    return true;
}

// SDL reads any compression code as rows, so a code it does not know (JPEG, PNG, OS/2's Huffman and RLE24)
// or run-length data at the wrong depth would come out as noise: refused here with the reason.
bool BmpCompressionSupported(const BmpLayout& layout, std::string& error) {
    const uint32_t c = layout.compression, bits = layout.bitsPerPixel;
    const bool ok = c == kBmpRgb || (c == kBmpRle8 && bits == 8) || (c == kBmpRle4 && bits == 4) ||
                    (c == kBmpBitfields && (bits == 16 || bits == 32));
    if (!ok)
        error = "BMP compression " + std::to_string(c) + " at " + std::to_string(bits) +
                " bits a pixel is not supported";
    return ok;
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Palette entries the file holds between the header and the pixels. SDL fills a whole 256-entry palette
// for OS/2 files and for headers that leave the count at 0, taking pixel bytes (or nothing) as colours
// past the real palette; an index beyond this count is refused rather than shown in such a colour.
int BmpPaletteEntriesInFile(const BmpLayout& layout, size_t fileBytes) {
    const uint64_t start = kBmpFileHeaderBytes + uint64_t(layout.headerBytes);
    const uint64_t end = std::min<uint64_t>(layout.dataOffset, fileBytes);
    if (end <= start) return 0;
    const uint64_t entryBytes = layout.headerBytes == kOs2HeaderBytes ? 3 : 4;
    return int(std::min<uint64_t>((end - start) / entryBytes, 256));
}

bool CopyIndexedPixels(const SDL_Surface& s, int entries, DecodedPixels& out, std::string& error) {
    const SDL_Palette* palette = s.format->palette;
    if (s.format->BitsPerPixel != 8) {  // SDL widens 1-, 2- and 4-bit rows to a byte a pixel
        error = "undecodable BMP: palette pixels of " + std::to_string(s.format->BitsPerPixel) + " bits";
        return false;
    }
    const int count = std::min(entries, palette->ncolors);
    for (int y = 0; y < s.h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s.pixels) + ptrdiff_t(y) * s.pitch;
        for (int x = 0; x < s.w; ++x) {
            const int index = row[x];
            if (index >= count) {
                error = "BMP pixel index " + std::to_string(index) + " is past the palette's " +
                        std::to_string(count) + " colours";
                return false;
            }
            const SDL_Color c = palette->colors[index];
            out.pixels[size_t(y) * size_t(s.w) + size_t(x)] =
                uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | 0xFF000000u;
        }
    }
    return true;
}

// One channel of a pixel scaled to 8 bits as ImageMagick does for 5- and 6-bit fields: a narrower field
// repeats its bits down the byte (5-bit 31 and 1-bit 1 are 255), a wider one keeps its top 8 bits. A
// channel without a mask reads `unmasked`: 0 for a colour, 255 (opaque) for alpha.
uint32_t BmpChannel(uint32_t pixel, uint32_t mask, uint32_t unmasked) {
    if (mask == 0) return unmasked;
    const int bits = std::popcount(mask);
    const uint32_t v = (pixel & mask) >> std::countr_zero(mask);
    if (bits >= 8) return v >> (bits - 8);
    uint32_t repeated = 0;
    int filled = 0;
    for (; filled < 8; filled += bits) repeated = repeated << bits | v;
    return repeated >> (filled - 8);
}

struct BmpMasks {
    uint32_t r = 0, g = 0, b = 0, a = 0;
};

// One row of 16-, 24- or 32-bit pixels as stored; gives the alpha bits seen.
uint32_t ConvertBmpDirectRow(const uint8_t* row, int width, int bytesPerPixel, const BmpMasks& m,
                             uint32_t* dst) {
    uint32_t alphaSeen = 0;
    for (int x = 0; x < width; ++x) {
        uint32_t p = 0;
        for (int i = 0; i < bytesPerPixel; ++i) p |= uint32_t(row[x * bytesPerPixel + i]) << (8 * i);
        const uint32_t a = BmpChannel(p, m.a, 255);
        alphaSeen |= m.a ? a : 0;
        dst[x] = BmpChannel(p, m.r, 0) | BmpChannel(p, m.g, 0) << 8 | BmpChannel(p, m.b, 0) << 16 | a << 24;
    }
    return alphaSeen;
}

// Most 32-bit BMPs leave the fourth byte at zero and mean opaque; only one with some alpha in it has an
// alpha channel.
void MakeBmpOpaqueWithoutAlpha(uint32_t bitsPerPixel, uint32_t alphaSeen, DecodedPixels& out) {
    if (bitsPerPixel == 32 && alphaSeen == 0)
        for (uint32_t& p : out.pixels) p |= 0xFF000000u;
}

// SDL keeps 16-, 24- and 32-bit pixels as stored, with the file's masks (or the defaults of the depth).
void CopyDirectPixels(const SDL_Surface& s, uint32_t bitsPerPixel, DecodedPixels& out) {
    const SDL_PixelFormat& f = *s.format;
    const BmpMasks masks{f.Rmask, f.Gmask, f.Bmask, f.Amask};
    uint32_t alphaSeen = 0;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s.pixels) + ptrdiff_t(y) * s.pitch;
        alphaSeen |= ConvertBmpDirectRow(row, s.w, f.BytesPerPixel, masks,
                                         out.pixels.data() + size_t(y) * size_t(s.w));
    }
    MakeBmpOpaqueWithoutAlpha(bitsPerPixel, alphaSeen, out);
}

// The bitfield masks of a 16- or 32-bit BMP that SDL has no pixel format for (4-4-4 without alpha among
// them, which SDL refuses as an unknown pixel format) or misreads (a red mask of 0 gets SDL's default
// masks), read where SDL reads them: after a 40-byte header, inside a longer one, with the alpha mask only
// in headers of 56 bytes and up. False when SDL takes them as they are.
bool BmpMasksSdlRefuses(std::span<const uint8_t> bytes, const BmpLayout& layout, BmpMasks& masks) {
    constexpr size_t kMasksAt = kBmpFileHeaderBytes + kInfoHeaderBytes;
    if (layout.compression != kBmpBitfields || bytes.size() < kMasksAt + 16) return false;
    masks.r = LoadLe32(bytes, kMasksAt);
    masks.g = LoadLe32(bytes, kMasksAt + 4);
    masks.b = LoadLe32(bytes, kMasksAt + 8);
    masks.a = layout.headerBytes >= 56 ? LoadLe32(bytes, kMasksAt + 12) : 0;
    if (masks.r == 0 || masks.g == 0 || masks.b == 0) return true;
    return SDL_MasksToPixelFormatEnum(int(layout.bitsPerPixel), masks.r, masks.g, masks.b, masks.a) ==
           SDL_PIXELFORMAT_UNKNOWN;
}

// Bytes from one uncompressed row to the next: the row's pixels padded to 4 bytes.
uint64_t BmpRowStride(uint32_t bitsPerPixel, int width) {
    return (uint64_t(width) * bitsPerPixel + 31) / 32 * 4;
}

// True when the file holds every pixel of its uncompressed rows (the last row's padding may be missing).
bool BmpRowsPresent(std::span<const uint8_t> bytes, const BmpLayout& layout, int width, int height,
                    std::string& error) {
    const uint64_t lastRow = (uint64_t(width) * layout.bitsPerPixel + 7) / 8;
    const uint64_t need = BmpRowStride(layout.bitsPerPixel, width) * uint64_t(height - 1) + lastRow;
    if (layout.dataOffset > bytes.size() || need > bytes.size() - layout.dataOffset) {
        error = "BMP pixel rows cut short";
        return false;
    }
    return true;
}

// The bytes of the runs and absolute runs of run-length data, from `at` to its end code or the file's
// end: what can fill pixels. Deltas, row ends and the end code fill none and are left out.
uint64_t BmpRunBytes(std::span<const uint8_t> bytes, size_t at, bool fourBits) {
    uint64_t runs = 0;
    while (at <= bytes.size() && bytes.size() - at >= 2) {
        const size_t count = bytes[at], code = bytes[at + 1];
        at += 2;
        if (count > 0) {
            runs += 2;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            at += 2;
        } else if (code > 2) {  // absolute run: `code` pixels, padded to a 2-byte boundary
            const size_t stored = fourBits ? (code + 1) / 2 : code;
            const size_t padded = std::min(stored + (stored & 1), bytes.size() - at);
            runs += 2 + padded;
            at += padded;
        }
    }
    return runs;
}

// What SDL's surface and the RGBA copy of it take together. SDL keeps a byte a pixel up to 8 bits (1-, 2-
// and 4-bit rows widened), else the stored pixel, each row padded to 4 bytes.
uint64_t BmpSdlDecodeBytes(uint32_t bitsPerPixel, int width, int height) {
    const uint64_t pixelBytes = bitsPerPixel <= 8 ? 1 : (uint64_t(bitsPerPixel) + 7) / 8;
    const uint64_t pitch = (uint64_t(width) * pixelBytes + 3) / 4 * 4;
    return (pitch + uint64_t(width) * 4) * uint64_t(height);
}

// Uncompressed rows of such a file: each padded to 4 bytes, bottom row first unless the height is negative.
bool ReadBmpMaskedRows(std::span<const uint8_t> bytes, const BmpLayout& layout, const BmpMasks& masks,
                       DecodedPixels& out, std::string& error) {
    const size_t w = size_t(out.width), h = size_t(out.height);
    const size_t bytesPerPixel = layout.bitsPerPixel / 8;
    const uint64_t stride = BmpRowStride(layout.bitsPerPixel, out.width);
    if (!BmpRowsPresent(bytes, layout, out.width, out.height, error)) return false;
    out.pixels.assign(w * h, 0);
    uint32_t alphaSeen = 0;
    for (size_t y = 0; y < h; ++y) {
        const size_t stored = layout.height < 0 ? y : h - 1 - y;
        const uint8_t* row = bytes.data() + layout.dataOffset + stored * stride;
        alphaSeen |=
            ConvertBmpDirectRow(row, out.width, int(bytesPerPixel), masks, out.pixels.data() + y * w);
    }
    MakeBmpOpaqueWithoutAlpha(layout.bitsPerPixel, alphaSeen, out);
    return true;
}

}  // namespace

bool IsBmp(std::span<const uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool DecodeBmp(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error) {
    BmpLayout layout;
    if (bytes.size() > size_t(INT_MAX)) {
        error = "image data too large";
        return false;
    }
    if (!ReadBmpLayout(bytes, layout, error) || !BmpCompressionSupported(layout, error)) return false;
    const bool rle = layout.compression == kBmpRle8 || layout.compression == kBmpRle4;
    if (rle && bytes.size() > kBmpMaxRleBytes) {
        error = "run-length BMP of " + std::to_string(bytes.size()) + " bytes is larger than the " +
                std::to_string(kBmpMaxRleBytes) + " bytes it may take";
        return false;
    }
    const int64_t rows = layout.height < 0 ? -layout.height : layout.height;
    const int w = int(layout.width);  // both sides come from 16 or 32 bits, height's sign aside
    const int h = int(std::min<int64_t>(rows, INT_MAX));
    if (rle) {
        const uint64_t runBytes = BmpRunBytes(bytes, layout.dataOffset, layout.compression == kBmpRle4);
        if (!DecodeSizeAllowed(w, h, runBytes, kBmpRlePixelsPerByte, error)) {
            error = "BMP runs: " + error;
            return false;
        }
    } else if (!DecodeSizeAllowed(w, h, bytes.size(), kBmpRowPixelsPerByte, error) ||
               !BmpRowsPresent(bytes, layout, w, h, error)) {
        return false;
    }

    BmpMasks masks;
    if (BmpMasksSdlRefuses(bytes, layout, masks)) {
        out.width = w;
        out.height = h;
        const bool ok = ReadBmpMaskedRows(bytes, layout, masks, out, error);
        if (!ok) out = DecodedPixels();
        return ok;
    }
    const uint64_t decodeBytes = BmpSdlDecodeBytes(layout.bitsPerPixel, w, h);
    if (decodeBytes > Image::kMaxBytes) {
        error = "BMP of " + std::to_string(w) + "x" + std::to_string(h) + " takes " +
                std::to_string(decodeBytes) + " bytes to decode, more than the limit";
        return false;
    }
    SDL_ClearError();
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    const SurfacePtr surface(source ? SDL_LoadBMP_RW(source, 1) : nullptr);
    if (!surface) {
        error = std::string("undecodable BMP: ") + SDL_GetError();
        return false;
    }
    if (surface->w != w || surface->h != h) {
        error = "undecodable BMP: read as " + std::to_string(surface->w) + "x" + std::to_string(surface->h);
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(size_t(w) * size_t(h), 0);
    if (!surface->format->palette) {
        CopyDirectPixels(*surface, layout.bitsPerPixel, out);
        return true;
    }
    const bool ok = CopyIndexedPixels(*surface, BmpPaletteEntriesInFile(layout, bytes.size()), out, error);
    if (!ok) out = DecodedPixels();
    return ok;
}

}  // namespace plat
