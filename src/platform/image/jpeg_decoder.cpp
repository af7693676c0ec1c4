#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/image/image.h"
#include "platform/image/image_decoders.h"
#include "platform/image/jpeg_layout.h"

// What a decode takes stays in proportion to the file: the frame's blocks are checked against the coded
// data of the scans, and the scans against a real progression and against the work real encoders ask of a
// picture, before libjpeg takes memory for them (JpegLayout). The pixels and libjpeg's whole-picture buffers
// (a progressive file's coefficients) must fit Image::kMaxBytes together before either is taken, and libjpeg
// is held to what the pixels leave. A picture whose data ends before its last block is refused: libjpeg only
// warns and fills the rest with grey.

namespace plat {

namespace {

// A coarse first check on the whole file: one component's 8 x 8 block from a bit.
constexpr uint64_t kJpegPixelsPerByte = 8 * 64;
constexpr uint64_t kMegabyte = uint64_t(1) << 20;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int scanCutShort;  // the first scan whose coded data ended before its last block, or 0
};

[[noreturn]] void OnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    // libjpeg asks for a backing store when its buffers would pass max_memory_to_use.
    if (info->err->msg_code == JERR_NO_BACKING_STORE)
        std::snprintf(manager->message, sizeof manager->message,
                      "its buffers and pixels need more than the %llu MB a picture may take",
                      static_cast<unsigned long long>(Image::kMaxBytes / kMegabyte));
    else
        (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings are not printed. The one that matters is the entropy decoder's: it ran into a marker, or the end
// of the data, before the scan's last block and filled the rest with zeros.
void OnMessage(j_common_ptr info, int level) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_HIT_MARKER && manager->scanCutShort == 0 &&
        info->is_decompressor)
        manager->scanCutShort = std::max(reinterpret_cast<j_decompress_ptr>(info)->input_scan_number, 1);
}

// The layout refuses a file of more scans before decoding; this holds libjpeg to the same count should it
// find scans the layout did not.
void OnProgress(j_common_ptr info) {
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > int(JpegLayout::kMaxScans)) {
        auto* manager = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(manager->message, sizeof manager->message, "more than %zu scans",
                      JpegLayout::kMaxScans);
        std::longjmp(manager->jump, 1);
    }
}

// The coarse check on the whole file, before the layout's scan by scan one. Arithmetic coding can spend
// less than a bit on a block, so a file of that kind is told its coding is why.
bool FileHoldsEveryBlock(int w, int h, uint64_t fileBytes, bool arithmetic, std::string& error) {
    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    if (arithmetic && pixels * 4 <= Image::kMaxBytes && pixels / kJpegPixelsPerByte > fileBytes) {
        error = "arithmetic-coded JPEG refused: its " + std::to_string(w) + "x" + std::to_string(h) +
                " image has more blocks than its " + std::to_string(fileBytes) +
                " bytes have bits, less than the bit a block that Huffman coding spends and the player needs";
        return false;
    }
    return DecodeSizeAllowed(w, h, fileBytes, kJpegPixelsPerByte, error);
}

// True when the pixels and libjpeg's whole-picture coefficients fit Image::kMaxBytes together; false with
// a reason naming both sizes otherwise.
bool DecodeMemoryFits(const JpegLayout& layout, std::string& error) {
    const uint64_t pixelBytes = uint64_t(layout.Width()) * layout.Height() * 4;
    const uint64_t coefficientBytes = layout.WholeImageCoefficientBytes();
    if (pixelBytes + coefficientBytes <= Image::kMaxBytes) return true;
    // Each part rounded up, and the total their sum: never below what is needed.
    const auto megabytes = [](uint64_t bytes) { return (bytes + kMegabyte - 1) / kMegabyte; };
    const uint64_t pixelMegabytes = megabytes(pixelBytes), coefficientMegabytes = megabytes(coefficientBytes);
    error = "JPEG image " + std::to_string(layout.Width()) + "x" + std::to_string(layout.Height()) +
            " takes " + std::to_string(pixelMegabytes + coefficientMegabytes) + " MB to decode (" +
            std::to_string(pixelMegabytes) + " MB of pixels, " + std::to_string(coefficientMegabytes) +
            " MB of " + (layout.Progressive() ? "progressive " : "") + "coefficients), more than the " +
            std::to_string(Image::kMaxBytes / kMegabyte) + " MB a picture may take";
    return false;
}

// The part of the decoder that may jump back to its setjmp: it holds nothing with a destructor, so the
// jump leaves no C++ object half alive. The pixel buffer is taken by the caller once the size is known.
struct JpegRun {
    jpeg_decompress_struct info;
    ErrorManager errors;
    jpeg_progress_mgr progress;
    const uint8_t* input;
    unsigned long inputSize;
};

enum class Stage { Failed, Header, Done };

// libjpeg gives CMYK (and YCCK, which it turns into CMYK) only as CMYK. The samples are taken as Adobe
// stores them, inverted (255 is no ink), whether or not the file has Adobe's marker, as ImageMagick
// reads them: each colour is its inverted ink times the inverted black, rounded.
void CmykRowToRgba(uint8_t* row, size_t width) {
    for (size_t x = 0; x < width; ++x) {
        uint8_t* p = row + x * 4;
        const unsigned black = p[3];
        for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>((p[i] * black + 127) / 255);
        p[3] = 255;
    }
}

// Reads the header (pixels == null) or the whole image into `pixels` (RGBA rows of width x 4 bytes).
Stage Run(JpegRun& run, uint8_t* pixels) {
    if (setjmp(run.errors.jump) != 0) return Stage::Failed;
    if (pixels == nullptr) {
        jpeg_mem_src(&run.info, run.input, run.inputSize);
        jpeg_read_header(&run.info, TRUE);
        const bool inks = run.info.jpeg_color_space == JCS_CMYK || run.info.jpeg_color_space == JCS_YCCK;
        run.info.out_color_space = inks ? JCS_CMYK : JCS_EXT_RGBA;
        return Stage::Header;
    }
    jpeg_start_decompress(&run.info);
    if (run.info.output_components != 4) {
        std::snprintf(run.errors.message, sizeof run.errors.message, "%d components out, not 4",
                      run.info.output_components);
        return Stage::Failed;
    }
    const size_t stride = size_t(run.info.output_width) * 4;
    while (run.info.output_scanline < run.info.output_height) {
        JSAMPROW row = pixels + size_t(run.info.output_scanline) * stride;
        if (jpeg_read_scanlines(&run.info, &row, 1) == 1 && run.info.out_color_space == JCS_CMYK)
            CmykRowToRgba(row, run.info.output_width);
    }
    jpeg_finish_decompress(&run.info);
    return Stage::Done;
}

// The layout is read apart from libjpeg; both must see the same frame before the layout's bounds count.
bool FrameMatches(const JpegLayout& layout, const jpeg_decompress_struct& info, std::string& error) {
    if (layout.HasFrame() && layout.Width() == info.image_width && layout.Height() == info.image_height &&
        layout.Components().size() == size_t(info.num_components))
        return true;
    error = "undecodable JPEG: frame header not understood";
    return false;
}

}  // namespace

bool IsJpeg(std::span<const uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool DecodeJpeg(std::span<const uint8_t> bytes, DecodedPixels& out, std::string& error) {
    if (bytes.size() > 0xFFFFFFFFull) {
        error = "JPEG data too large";
        return false;
    }
    JpegRun run{};
    run.info.err = jpeg_std_error(&run.errors.base);
    run.errors.base.error_exit = OnError;
    run.errors.base.emit_message = OnMessage;
    run.progress.progress_monitor = OnProgress;
    run.input = bytes.data();
    run.inputSize = static_cast<unsigned long>(bytes.size());
    jpeg_create_decompress(&run.info);
    run.info.progress = &run.progress;

    bool ok = false;
    if (Run(run, nullptr) != Stage::Header) {
        error = std::string("undecodable JPEG: ") + run.errors.message;
    } else if (run.info.image_width > uint32_t(Image::kMaxSide) ||
               run.info.image_height > uint32_t(Image::kMaxSide)) {
        error = "image size " + std::to_string(run.info.image_width) + "x" +
                std::to_string(run.info.image_height) + " exceeds the limit";
    } else {
        const int w = static_cast<int>(run.info.image_width), h = static_cast<int>(run.info.image_height);
        const JpegLayout layout = JpegLayout::Read(bytes);
        if (FileHoldsEveryBlock(w, h, bytes.size(), layout.Arithmetic(), error) &&
            FrameMatches(layout, run.info, error) && layout.DataHoldsEveryBlock(error) &&
            layout.ScansProgress(error) && layout.ScanWorkFits(error) && DecodeMemoryFits(layout, error)) {
            const size_t pixelBytes = size_t(w) * size_t(h) * 4;
            std::vector<uint32_t> pixels(size_t(w) * size_t(h));
            // libjpeg's whole-image buffers (a progressive file's coefficients) ask for this much at most;
            // more would need a backing store, which this libjpeg refuses. 0 would mean no limit. A file
            // whose coefficients pass the check above by less than libjpeg's small buffers is refused here.
            run.info.mem->max_memory_to_use =
                static_cast<long>(std::max<uint64_t>(Image::kMaxBytes - pixelBytes, 1));
            if (Run(run, reinterpret_cast<uint8_t*>(pixels.data())) != Stage::Done ||
                run.info.output_width != uint32_t(w) || run.info.output_height != uint32_t(h)) {
                error = std::string("undecodable JPEG: ") + run.errors.message;
            } else if (run.errors.scanCutShort != 0) {
                error = "JPEG data cut short: scan " + std::to_string(run.errors.scanCutShort) +
                        " ends before its last block";
            } else if (!layout.HasEndMarker() && !layout.ScansComplete()) {
                error = "JPEG data cut short: the file ends after " + std::to_string(layout.Scans().size()) +
                        " scans, before the picture is complete";
            } else {
                out.width = w;
                out.height = h;
                out.pixels = std::move(pixels);
                ok = true;
            }
        }
    }
    jpeg_destroy_decompress(&run.info);
    return ok;
}

}  // namespace plat
