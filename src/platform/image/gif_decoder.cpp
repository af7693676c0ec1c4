// GIF through giflib's record-by-record reader: the first image, drawn on the file's logical screen. The
// screen outside that image is transparent whatever the background index says, as browsers show it; an
// image that reaches past the screen is clipped to it, and a screen side of 0 takes the image's far edge
// (as browsers read such a file). Only the first image's own lines are decoded, one at a time.
//
// Memory follows the data, or stays within a game's screen. The image is bounded by the LZW bytes of the
// first image's sub-blocks (comments, other extensions and whatever follows the image cost no pixels), and so
// is a screen larger than any game's: up to kGifFreeScreenPixels the screen is allowed whatever the data,
// since animation tools write a first image of a small sprite on the whole screen, the rest left for later
// frames. The lines are kept as palette indexes in a buffer that grows as they are decoded, in the order the
// file stores them (an interlaced image's rows arrive out of order, so they are placed only at the end), so
// that junk data is refused at its first bad code, long before the picture's size is taken. Only then are the
// screen's colours allocated: the indexes and the colours together stay within Image::kMaxBytes. Lines and
// columns past the screen are decoded (the LZW data runs through them) but not kept.
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/image/image.h"
#include "platform/image/image_decoders.h"

namespace plat {

namespace {

// Pixels one byte of LZW data can stand for. A code is at most 12 bits wide and the string it stands for
// is at most 4096 pixels long (each dictionary entry extends an earlier one by a pixel, and there are 4096
// entries); a narrower code of w bits reaches an entry below 2^w, so its string is shorter still. No
// stretch of data does better than 4096 pixels in 12 bits: 4096 * 8 / 12 = 2730.7 pixels a byte. The
// screen around the first image costs no bytes at all, so past kGifFreeScreenPixels it takes the same cap:
// what the picture allocates stays in proportion to the image data or within a game's screen.
constexpr uint64_t kGifPixelsPerByte = 2731;
// The screen pixels allowed whatever the image data holds: a 4096x4096 screen, 64 MiB of colours.
constexpr uint64_t kGifFreeScreenPixels = uint64_t(4096) * 4096;
// giflib reads LZW codes that start at up to 8 bits, the widest pixel index a colour table allows.
constexpr uint32_t kGifMaxLzwCodeSize = 8;
constexpr size_t kGifImageDescBytes = 9;  // after the ',' that starts an image
// The decoded lines are kept in blocks of about this size, each taken when the one before is full.
constexpr size_t kGifLineBlockBytes = size_t(1) << 20;

// The first image's LZW data as the file holds it: the sub-blocks after the code size byte.
struct GifImageData {
    uint64_t bytes = 0;  // LZW bytes in the sub-blocks, their length bytes aside
    bool cut = false;    // the file ends before the block terminator
    // The length byte of a last sub-block that the file ends inside, and how much of it is there.
    size_t shortBlockAt = SIZE_MAX;
    uint8_t shortBlockHolds = 0;
};

GifImageData ScanGifImageData(std::span<const uint8_t> bytes, size_t at) {
    GifImageData data;
    while (at < bytes.size()) {
        const size_t length = bytes[at];
        if (length == 0) return data;
        const size_t left = bytes.size() - at - 1;
        if (length > left) {
            data.bytes += left;
            data.shortBlockAt = at;
            data.shortBlockHolds = uint8_t(left);
            break;
        }
        data.bytes += length;
        at += 1 + length;
    }
    data.cut = true;
    return data;
}

// Serves the file to giflib. A file that ends inside the first image's data (its block terminator and
// trailer missing, say) is served as if the sub-blocks ended with the bytes: a last sub-block cut short
// says how much of it is there, and a terminator follows the end. Whether the pixels were all there is
// then giflib's to find.
struct GifMemoryReader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    bool ranOut = false;  // giflib asked for bytes past the end
    size_t patchAt = SIZE_MAX;
    uint8_t patchValue = 0;
    bool terminatorAfterEnd = false;

    void EndImageDataWithTheFile(const GifImageData& data) {
        patchAt = data.shortBlockAt;
        patchValue = data.shortBlockHolds;
        terminatorAfterEnd = data.cut;
    }
};

int GifReadFromMemory(GifFileType* gif, GifByteType* into, int wanted) {
    auto* reader = static_cast<GifMemoryReader*>(gif->UserData);
    const size_t want = wanted > 0 ? size_t(wanted) : 0;
    const size_t size = reader->bytes.size() + (reader->terminatorAfterEnd ? 1 : 0);
    const size_t n = std::min(want, size - reader->at);
    const size_t real =
        reader->at < reader->bytes.size() ? std::min(n, reader->bytes.size() - reader->at) : 0;
    if (real > 0) std::memcpy(into, reader->bytes.data() + reader->at, real);
    if (n > real) std::memset(into + real, 0, n - real);
    if (reader->patchAt >= reader->at && reader->patchAt - reader->at < n)
        into[reader->patchAt - reader->at] = reader->patchValue;
    reader->at += n;
    if (n < want) reader->ranOut = true;
    return int(n);
}

struct GifFileClose {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using GifFilePtr = std::unique_ptr<GifFileType, GifFileClose>;

std::string GifFailure(const GifMemoryReader& reader, int code) {
    if (reader.ranOut || reader.terminatorAfterEnd) return "GIF data cut short";
    const char* text = code != 0 ? GifErrorString(code) : nullptr;
    return std::string("undecodable GIF: ") + (text ? text : "unreadable data");
}

// Skips an extension's blocks, keeping the transparent index of a graphic control block.
bool ReadGifExtension(GifFileType* gif, int& transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparent = control.TransparentColor;
    }
    while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

// Where the LZW code size byte of the image whose descriptor starts at `at` lies (its sub-blocks follow
// it), or the file's size when the file ends first.
size_t GifCodeSizeByteAt(std::span<const uint8_t> bytes, size_t at) {
    if (bytes.size() - at <= kGifImageDescBytes) return bytes.size();
    const uint32_t flags = bytes[at + kGifImageDescBytes - 1];
    const size_t localMap = (flags & 0x80u) != 0 ? size_t(3) << ((flags & 7u) + 1) : 0;
    return std::min(bytes.size(), at + kGifImageDescBytes + localMap);
}

// The picture row of the `line`-th stored line of an interlaced image: every 8th row from 0, every 8th
// from 4, every 4th from 2, then every 2nd from 1.
int GifInterlacedRow(int line, int height) {
    static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (line < rows) return kStart[pass] + line * kStep[pass];
        line -= rows;
    }
    return height - 1;
}

int GifImageRow(const GifImageDesc& image, int line) {
    return image.Interlace ? GifInterlacedRow(line, image.Height) : line;
}

// Lines of palette indexes, all of one length, kept in the order they arrive. The memory grows block by
// block with the lines, and no line moves once kept.
class GifLineBlocks {
public:
    explicit GifLineBlocks(size_t lineBytes)
        : lineBytes_(lineBytes), linesPerBlock_(std::max<size_t>(1, kGifLineBlockBytes / lineBytes)) {}

    void Add(const uint8_t* line) {
        if (lines_ % linesPerBlock_ == 0) {
            blocks_.emplace_back();
            blocks_.back().reserve(lineBytes_ * linesPerBlock_);
        }
        blocks_.back().insert(blocks_.back().end(), line, line + lineBytes_);
        ++lines_;
    }
    const uint8_t* Line(size_t i) const {
        return blocks_[i / linesPerBlock_].data() + i % linesPerBlock_ * lineBytes_;
    }
    // The most bytes the blocks take for `lines` lines: the last block is taken whole.
    static uint64_t BytesFor(uint64_t lineBytes, uint64_t lines) {
        return lineBytes * lines + kGifLineBlockBytes + lineBytes;
    }

private:
    size_t lineBytes_;
    size_t linesPerBlock_;
    size_t lines_ = 0;
    std::vector<std::vector<uint8_t>> blocks_;
};

// Decodes every line of the image, keeping the first `visibleW` indexes of each line whose row is above
// `visibleH`, in the order stored.
bool ReadGifVisibleLines(GifFileType* gif, int visibleW, int visibleH, GifLineBlocks& kept) {
    const GifImageDesc& image = gif->Image;
    std::vector<GifPixelType> line(size_t(image.Width));
    for (int i = 0; i < image.Height; ++i) {
        if (DGifGetLine(gif, line.data(), image.Width) == GIF_ERROR) return false;
        if (GifImageRow(image, i) < visibleH && visibleW > 0) kept.Add(line.data());
    }
    return true;
}

}  // namespace

bool IsGif(std::span<const uint8_t> bytes) {
    return bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0 &&
           (bytes[4] == '7' || bytes[4] == '9') && bytes[5] == 'a';
}

bool DecodeGif(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error) {
    GifMemoryReader reader{bytes};
    int openError = 0;
    const GifFilePtr gif(DGifOpen(&reader, GifReadFromMemory, &openError));
    if (!gif) {
        error = GifFailure(reader, openError);
        return false;
    }

    // Extensions before the first image; every record consumes bytes, so the loop ends with the data.
    int transparent = NO_TRANSPARENT_COLOR;
    for (GifRecordType type = UNDEFINED_RECORD_TYPE; type != IMAGE_DESC_RECORD_TYPE;) {
        bool ok = DGifGetRecordType(gif.get(), &type) == GIF_OK;
        if (ok && type == TERMINATE_RECORD_TYPE) {
            error = "GIF holds no image";
            return false;
        }
        if (ok && type == EXTENSION_RECORD_TYPE) ok = ReadGifExtension(gif.get(), transparent);
        if (!ok) {
            error = GifFailure(reader, gif->Error);
            return false;
        }
    }
    // giflib refuses a code size over 8 with a read-failure code, which would read as a file cut short.
    const size_t codeSizeAt = GifCodeSizeByteAt(bytes, reader.at);
    if (codeSizeAt < bytes.size() && bytes[codeSizeAt] > kGifMaxLzwCodeSize) {
        error = "GIF LZW code size " + std::to_string(bytes[codeSizeAt]) + " is over " +
                std::to_string(kGifMaxLzwCodeSize) + ", the widest pixel index";
        return false;
    }
    const GifImageData data =
        codeSizeAt < bytes.size() ? ScanGifImageData(bytes, codeSizeAt + 1) : GifImageData{};
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
        error = GifFailure(reader, gif->Error);
        return false;
    }
    reader.EndImageDataWithTheFile(data);
    const GifImageDesc& image = gif->Image;
    const std::string imageSize = std::to_string(image.Width) + "x" + std::to_string(image.Height);
    if (image.Width <= 0 || image.Height <= 0) {
        error = "GIF image of " + imageSize + " pixels is empty";
        return false;
    }
    const int screenW = gif->SWidth > 0 ? gif->SWidth : image.Left + image.Width;
    const int screenH = gif->SHeight > 0 ? gif->SHeight : image.Top + image.Height;
    const bool screenFree =
        screenW > 0 && screenH > 0 && uint64_t(screenW) * uint64_t(screenH) <= kGifFreeScreenPixels;
    if (!DecodeSizeAllowed(screenW, screenH, screenFree ? UINT64_MAX : data.bytes, kGifPixelsPerByte, error))
        return false;
    // The whole image is decoded, the part past the screen too, so it is bounded by its data as well.
    if (uint64_t(image.Width) * uint64_t(image.Height) / kGifPixelsPerByte > data.bytes) {
        error = "GIF image " + imageSize + " is more than " + std::to_string(data.bytes) + " bytes can hold";
        return false;
    }
    const int visibleW = std::clamp(screenW - image.Left, 0, image.Width);
    const int visibleH = std::clamp(screenH - image.Top, 0, image.Height);
    const uint64_t decodeBytes = GifLineBlocks::BytesFor(uint64_t(visibleW), uint64_t(visibleH)) +
                                 uint64_t(screenW) * uint64_t(screenH) * 4u;
    if (decodeBytes > Image::kMaxBytes) {
        error = "GIF image " + imageSize + " on a screen of " + std::to_string(screenW) + "x" +
                std::to_string(screenH) + " takes " + std::to_string(decodeBytes) +
                " bytes to decode, more than the limit";
        return false;
    }
    const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr) {
        error = "GIF image has no colour table";
        return false;
    }

    GifLineBlocks kept(size_t(std::max(visibleW, 1)));
    if (!ReadGifVisibleLines(gif.get(), visibleW, visibleH, kept)) {
        error = GifFailure(reader, gif->Error);
        return false;
    }
    out.pixels.assign(size_t(screenW) * size_t(screenH), 0);
    for (int i = 0, keptLine = 0; i < image.Height && visibleW > 0; ++i) {
        const int y = GifImageRow(image, i);
        if (y >= visibleH) continue;
        const uint8_t* from = kept.Line(size_t(keptLine++));
        uint32_t* row = out.pixels.data() + size_t(image.Top + y) * size_t(screenW) + size_t(image.Left);
        for (int x = 0; x < visibleW; ++x) {
            const int index = from[x];
            if (index == transparent) continue;
            // An index past the table is black, as the TGA reader draws it.
            const GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
            row[x] = uint32_t(c.Red) | uint32_t(c.Green) << 8 | uint32_t(c.Blue) << 16 | 0xFF000000u;
        }
    }
    out.width = screenW;
    out.height = screenH;
    return true;
}

}  // namespace plat
