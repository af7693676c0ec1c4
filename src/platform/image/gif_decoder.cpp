// GIF through giflib's record-by-record reader: the first image, drawn on the file's logical screen. The
// screen outside that image is transparent whatever the background index says, as browsers show it; an
// image that reaches past the screen is clipped to it. Only the first image's own lines are decoded, one
// line at a time straight into the picture, so the pixels take their memory once.
#include <gif_lib.h>

#include <algorithm>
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
// screen around the first image costs no bytes at all, so it takes the same cap: what the picture
// allocates stays in proportion to the file.
constexpr uint64_t kGifPixelsPerByte = 2731;
// giflib reads LZW codes that start at up to 8 bits, the widest pixel index a colour table allows.
constexpr uint32_t kGifMaxLzwCodeSize = 8;
constexpr size_t kGifImageDescBytes = 9;  // after the ',' that starts an image

struct GifMemoryReader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    bool ranOut = false;  // giflib asked for bytes past the end
};

int GifReadFromMemory(GifFileType* gif, GifByteType* into, int wanted) {
    auto* reader = static_cast<GifMemoryReader*>(gif->UserData);
    const size_t want = wanted > 0 ? size_t(wanted) : 0;
    const size_t n = std::min(want, reader->bytes.size() - reader->at);
    if (n > 0) std::memcpy(into, reader->bytes.data() + reader->at, n);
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
    if (reader.ranOut) return "GIF data cut short";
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

// The LZW code size of the image whose descriptor starts at `at`, or -1 when the file ends first. giflib
// refuses a size over 8 with a read-failure code, which would read as a file cut short.
int GifLzwCodeSizeAt(std::span<const uint8_t> bytes, size_t at) {
    if (bytes.size() - at <= kGifImageDescBytes) return -1;
    const uint32_t flags = bytes[at + kGifImageDescBytes - 1];
    const size_t localMap = (flags & 0x80u) != 0 ? size_t(3) << ((flags & 7u) + 1) : 0;
    const size_t codeSizeAt = at + kGifImageDescBytes + localMap;
    return codeSizeAt < bytes.size() ? bytes[codeSizeAt] : -1;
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
    const int screenW = gif->SWidth, screenH = gif->SHeight;
    if (!DecodeSizeAllowed(screenW, screenH, bytes.size(), kGifPixelsPerByte, error)) return false;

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
    const int codeSize = GifLzwCodeSizeAt(bytes, reader.at);
    if (codeSize > int(kGifMaxLzwCodeSize)) {
        error = "GIF LZW code size " + std::to_string(codeSize) + " is over " +
                std::to_string(kGifMaxLzwCodeSize) + ", the widest pixel index";
        return false;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
        error = GifFailure(reader, gif->Error);
        return false;
    }
    const GifImageDesc& image = gif->Image;
    const std::string imageSize = std::to_string(image.Width) + "x" + std::to_string(image.Height);
    if (image.Width <= 0 || image.Height <= 0) {
        error = "GIF image of " + imageSize + " pixels is empty";
        return false;
    }
    // The whole image is decoded, the part past the screen too, so it is bounded by the data left for it.
    const uint64_t dataLeft = bytes.size() - reader.at;
    if (uint64_t(image.Width) * uint64_t(image.Height) / kGifPixelsPerByte > dataLeft) {
        error = "GIF image " + imageSize + " is more than " + std::to_string(dataLeft) + " bytes can hold";
        return false;
    }
    const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr) {
        error = "GIF image has no colour table";
        return false;
    }

    out.pixels.assign(size_t(screenW) * size_t(screenH), 0);
    std::vector<GifPixelType> line(size_t(image.Width));
    const int visibleW = std::clamp(screenW - image.Left, 0, image.Width);
    for (int i = 0; i < image.Height; ++i) {
        if (DGifGetLine(gif.get(), line.data(), image.Width) == GIF_ERROR) {
            out = DecodedPixels();
            error = GifFailure(reader, gif->Error);
            return false;
        }
        const int y = image.Top + (image.Interlace ? GifInterlacedRow(i, image.Height) : i);
        if (y >= screenH || visibleW == 0) continue;
        uint32_t* row = out.pixels.data() + size_t(y) * size_t(screenW) + size_t(image.Left);
        for (int x = 0; x < visibleW; ++x) {
            const int index = line[size_t(x)];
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
