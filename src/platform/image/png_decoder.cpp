#include <png.h>

#include <cstdio>
#include <cstring>

#include "platform/image/image.h"
#include "platform/image/image_decoders.h"

// Pixels come out as the file stores them: gAMA, sRGB, iCCP and cHRM are skipped unread, so no gamma or
// colour-space conversion touches a value, and a colour key picked in the artist's tool still matches.
// Sixteen-bit samples are scaled to eight bits with rounding (v * 255 / 65535).

namespace plat {

namespace {

// Deflate expands at most 1032 times and a pixel takes at least one bit.
constexpr uint64_t kPngPixelsPerByte = 1032 * 8;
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

// Reads the header and sets up the conversion to RGBA8 (rows == null), or reads every row of `width`
// pixels into `rows`. Row buffers of libpng's own are taken only in the second call, once the caller has
// checked the size.
PngStage RunPng(PngRun& run, png_bytepp rows, png_uint_32 width) {
    if (setjmp(png_jmpbuf(run.png)) != 0) return PngStage::Failed;
    if (rows != nullptr) {
        png_read_update_info(run.png, run.info);
        if (png_get_rowbytes(run.png, run.info) != size_t(width) * 4 ||
            png_get_channels(run.png, run.info) != 4 || png_get_bit_depth(run.png, run.info) != 8) {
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

    const int colorType = png_get_color_type(run.png, run.info);
    if (png_get_bit_depth(run.png, run.info) == 16) png_set_scale_16(run.png);
    // Palette to RGB, grey under eight bits to eight, and a tRNS colour key or palette alpha to alpha.
    png_set_expand(run.png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(run.png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(run.png, run.info, PNG_INFO_tRNS))
        png_set_add_alpha(run.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(run.png);
    return PngStage::Header;
}

}  // namespace

bool IsPng(std::span<const uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

bool DecodePng(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error) {
    PngRun run{};
    run.source = {bytes.data(), bytes.size(), 0};
    PngReadHandles handles(run);
    run.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &run, OnPngError, OnPngWarning);
    if (run.png != nullptr) run.info = png_create_info_struct(run.png);
    if (run.png == nullptr || run.info == nullptr) {
        error = "undecodable PNG: out of memory";
        return false;
    }
    if (RunPng(run, nullptr, 0) != PngStage::Header) {
        error = std::string("undecodable PNG: ") + run.message;
        if (run.firstWarning[0] != '\0') error += std::string(" (") + run.firstWarning + ")";
        return false;
    }
    // libpng has refused a side over Image::kMaxSide (its user limits), so both fit an int.
    const png_uint_32 width = png_get_image_width(run.png, run.info);
    const png_uint_32 height = png_get_image_height(run.png, run.info);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (!DecodeSizeAllowed(w, h, bytes.size(), kPngPixelsPerByte, error)) return false;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = reinterpret_cast<png_bytep>(pixels.data() + y * size_t(w));
    if (RunPng(run, rows.data(), width) != PngStage::Done) {
        error = std::string("undecodable PNG: ") + run.message;
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace plat
