#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/image/image.h"
#include "platform/image/image_decoders.h"

// Pixels come out as the file stores them: gAMA, sRGB, iCCP and cHRM are skipped unread, so no gamma or
// colour-space conversion touches a value, and a colour key picked in the artist's tool still matches.
// Sixteen-bit samples are scaled to eight bits with rounding (v * 255 / 65535).

namespace plat {

namespace {

// Deflate expands at most 1032 times and a pixel takes at least one bit: a first check on the whole file.
constexpr uint64_t kPngPixelsPerByte = 1032 * 8;
// Deflate's best case: the longest match (258 bytes) coded in two bits, a one-bit length code and a
// one-bit distance code. The image data inflates to at most this many bytes a byte of IDAT.
constexpr uint64_t kPngInflatedPerByte = 1032;
// A picture whose pixels would take more than kPngCheckRowsFirstBytes, and more than kPngCheckRowsRatio
// times its image data, is read twice: first every row into one row of memory, so data that cannot fill it
// (junk, or a stream that ends early) is refused before the picture's memory is taken. Only data that
// inflates that far pays for it, and it inflates fast; any other picture is read once and takes no more
// than those bounds allow.
constexpr uint64_t kPngCheckRowsFirstBytes = 16ull * 1024 * 1024;
constexpr uint64_t kPngCheckRowsRatio = 64;
// Every chunk the decoder keeps (IHDR, PLTE, tRNS) is under a kilobyte; the rest is skipped unread.
constexpr png_alloc_size_t kPngChunkBytesMax = 1 << 20;
constexpr png_uint_32 kPngChunkCacheMax = 128;

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

// The state of the decoder that may jump back to its setjmp: it holds nothing with a destructor, so the
// jump leaves no C++ object half alive. The pixel memory and the row pointers are the caller's.
struct PngRun {
    png_structp png;
    png_infop info;
    PngSource source;
    char message[256];
    char firstWarning[256];  // says why libpng refused a header it only called invalid
};

// Owns libpng's two structures for the length of one decode.
class PngReadHandles {
public:
    explicit PngReadHandles(PngRun& run) : run_(run) {}
    ~PngReadHandles() {
        if (run_.png != nullptr)
            png_destroy_read_struct(&run_.png, run_.info ? &run_.info : nullptr, nullptr);
    }
    PngReadHandles(const PngReadHandles&) = delete;
    PngReadHandles& operator=(const PngReadHandles&) = delete;

private:
    PngRun& run_;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* run = static_cast<PngRun*>(png_get_error_ptr(png));
    std::snprintf(run->message, sizeof run->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

// Damaged ancillary chunks are dropped quietly; the first warning is kept for the reason of a later error.
void OnPngWarning(png_structp png, png_const_charp message) {
    auto* run = static_cast<PngRun*>(png_get_error_ptr(png));
    if (run->firstWarning[0] == '\0')
        std::snprintf(run->firstWarning, sizeof run->firstWarning, "%s", message ? message : "warning");
}

void ReadPngBytes(png_structp png, png_bytep to, size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->offset) png_error(png, "data cut short");
    std::memcpy(to, source->data + source->offset, count);
    source->offset += count;
}

enum class PngStage { Failed, Header, Done };

// Palette to RGB, grey under eight bits to eight, a tRNS colour key or palette alpha to alpha, sixteen
// bits to eight: every kind to RGBA8.
void SetPngRgbaConversion(png_structp png, png_infop info) {
    const int colorType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
    png_set_expand(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
}

// Reads the header (rows == null), or every row into `rows`: as RGBA8 when `rgba`, otherwise as the file
// packs them; each row takes `rowBytes`. Row buffers of libpng's own are taken only in the second call,
// once the caller has checked the size.
PngStage RunPng(PngRun& run, png_bytepp rows, size_t rowBytes, bool rgba) {
    if (setjmp(png_jmpbuf(run.png)) != 0) return PngStage::Failed;
    if (rows != nullptr) {
        if (rgba) SetPngRgbaConversion(run.png, run.info);
        png_set_interlace_handling(run.png);
        png_read_update_info(run.png, run.info);
        if (png_get_rowbytes(run.png, run.info) != rowBytes ||
            (rgba &&
             (png_get_channels(run.png, run.info) != 4 || png_get_bit_depth(run.png, run.info) != 8))) {
            std::snprintf(run.message, sizeof run.message, "no RGBA8 conversion for this kind");
            return PngStage::Failed;
        }
        png_read_image(run.png, rows);
        return PngStage::Done;
    }
    png_set_read_fn(run.png, &run.source, ReadPngBytes);
    png_set_user_limits(run.png, png_uint_32(Image::kMaxSide), png_uint_32(Image::kMaxSide));
    png_set_chunk_malloc_max(run.png, kPngChunkBytesMax);
    png_set_chunk_cache_max(run.png, kPngChunkCacheMax);
    // A damaged ancillary chunk or a stray byte after the image data is dropped with a warning; a bad
    // CRC on a critical chunk stays an error.
    png_set_benign_errors(run.png, 1);
    // Every chunk libpng knows except IHDR, PLTE, tRNS, IDAT and IEND is skipped unread: nothing the
    // pixels need, and no text or profile to inflate.
    png_set_keep_unknown_chunks(run.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(run.png, run.info);
    return PngStage::Header;
}

// The bytes of every IDAT chunk: all the compressed image data libpng can read (a chunk cut short counts
// what it holds).
uint64_t PngImageDataBytes(std::span<const uint8_t> bytes) {
    uint64_t total = 0;
    for (size_t at = 8; bytes.size() - at >= 8;) {
        const uint64_t length = uint64_t(bytes[at]) << 24 | uint64_t(bytes[at + 1]) << 16 |
                                uint64_t(bytes[at + 2]) << 8 | bytes[at + 3];
        const uint64_t held = std::min<uint64_t>(length, bytes.size() - at - 8);
        if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0) total += held;
        if (held < length || bytes.size() - at - 8 - held < 4) break;
        at += size_t(8 + length + 4);
    }
    return total;
}

// The filtered image data the header asks for: a filter byte and the packed samples of every row, of each
// of Adam7's seven passes when interlaced.
uint64_t PngFilteredBytes(png_structp png, png_infop info) {
    const uint64_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const uint64_t bitsPerPixel = uint64_t(png_get_bit_depth(png, info)) * png_get_channels(png, info);
    auto rowsOf = [&](uint64_t columns, uint64_t rows) {
        return columns == 0 || rows == 0 ? 0 : rows * (1 + (columns * bitsPerPixel + 7) / 8);
    };
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_ADAM7) return rowsOf(width, height);
    uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass)
        total += rowsOf(PNG_PASS_COLS(width, pass), PNG_PASS_ROWS(height, pass));
    return total;
}

enum class PngOutcome { Failed, RowsChecked, Decoded };

// One read of the file by a fresh libpng reader: the header and its size checks, then every row. With
// checkBigFirst, a picture over the bounds above has its rows read into one row of memory only
// (RowsChecked); otherwise the rows go into `out` (Decoded).
PngOutcome ReadPng(std::span<const uint8_t> bytes, uint64_t imageDataBytes, bool checkBigFirst,
                   DecodedPixels& out, std::string& error) {
    PngRun run{};
    run.source = {bytes.data(), bytes.size(), 0};
    PngReadHandles handles(run);
    run.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &run, OnPngError, OnPngWarning);
    if (run.png != nullptr) run.info = png_create_info_struct(run.png);
    if (run.png == nullptr || run.info == nullptr) {
        error = "undecodable PNG: out of memory";
        return PngOutcome::Failed;
    }
    if (RunPng(run, nullptr, 0, false) != PngStage::Header) {
        error = std::string("undecodable PNG: ") + run.message;
        if (run.firstWarning[0] != '\0') error += std::string(" (") + run.firstWarning + ")";
        return PngOutcome::Failed;
    }
    // libpng has refused a side over Image::kMaxSide (its user limits), so both fit an int.
    const png_uint_32 width = png_get_image_width(run.png, run.info);
    const png_uint_32 height = png_get_image_height(run.png, run.info);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (!DecodeSizeAllowed(w, h, bytes.size(), kPngPixelsPerByte, error)) return PngOutcome::Failed;
    if (PngFilteredBytes(run.png, run.info) > imageDataBytes * kPngInflatedPerByte) {
        error = "image size " + std::to_string(w) + "x" + std::to_string(h) + " is more than " +
                std::to_string(imageDataBytes) + " bytes of PNG image data can hold";
        return PngOutcome::Failed;
    }
    const uint64_t pixelBytes = uint64_t(w) * uint64_t(h) * 4;
    if (checkBigFirst && pixelBytes > kPngCheckRowsFirstBytes &&
        pixelBytes > imageDataBytes * kPngCheckRowsRatio) {
        // Every row as the file packs it, each over the last in one row of memory.
        const size_t packedBytes = png_get_rowbytes(run.png, run.info);
        std::vector<uint8_t> row(packedBytes);
        std::vector<png_bytep> rows(static_cast<size_t>(h), row.data());
        if (RunPng(run, rows.data(), packedBytes, false) != PngStage::Done) {
            error = std::string("undecodable PNG: ") + run.message;
            return PngOutcome::Failed;
        }
        return PngOutcome::RowsChecked;
    }
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = reinterpret_cast<png_bytep>(pixels.data() + y * size_t(w));
    if (RunPng(run, rows.data(), size_t(width) * 4, true) != PngStage::Done) {
        error = std::string("undecodable PNG: ") + run.message;
        return PngOutcome::Failed;
    }
    out.width = w;
    out.height = h;
    out.pixels = std::move(pixels);
    return PngOutcome::Decoded;
}

}  // namespace

bool IsPng(std::span<const uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

bool DecodePng(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error) {
    const uint64_t imageDataBytes = PngImageDataBytes(bytes);
    PngOutcome outcome = ReadPng(bytes, imageDataBytes, true, out, error);
    if (outcome == PngOutcome::RowsChecked) outcome = ReadPng(bytes, imageDataBytes, false, out, error);
    return outcome == PngOutcome::Decoded;
}

}  // namespace plat
