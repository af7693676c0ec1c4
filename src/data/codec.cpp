/*
 * Packs byte buffers into files and reads them back. A packed buffer is an 8-byte header (a zero
 * word, then the raw size, both little-endian) followed by one LZ4 frame, and on disk every byte
 * is inverted. Encode compresses the input in kChunk pieces into a buffer sized by LZ4's bounds,
 * and can verify the result by decoding it. Decode checks the header and the claimed size before
 * it allocates, then requires the frame to end with exactly that size. ReadPackedFile reads a
 * regular file whole, undoes the inversion and tries to decode; if that fails, it returns the
 * stored bytes.
 */
#include "data/codec.h"

#include <fcntl.h>
#include <lz4frame.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "data/byte_order.h"
#include "platform/system/file_descriptor.h"
#include "platform/system/replace_file.h"

namespace {

constexpr size_t kPackedHeader = 8;
// One LZ4 input byte never yields more than 255 output bytes; anything claiming more is damaged.
constexpr uint64_t kMaxExpansion = 256;
// This slack is added to the expansion bound in Decode: an 8-byte header and 10 frame bytes allow
// a raw size of up to 10*256+65536 = 68096.
constexpr uint64_t kExpansionSlack = 65536;

// Inverting twice restores the bytes, so writing and reading share this one step.
void Invert(std::vector<uint8_t>& bytes) {
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
}

struct CctxDeleter {
    void operator()(LZ4F_cctx* c) const { LZ4F_freeCompressionContext(c); }
};
struct DctxDeleter {
    void operator()(LZ4F_dctx* d) const { LZ4F_freeDecompressionContext(d); }
};

// The frame records no content size and no checksums, because the raw size is kept in the packed
// header instead. autoFlush makes each compressUpdate emit its output at once, which the
// bound-based room accounts for.
LZ4F_preferences_t WriterPreferences() {
    LZ4F_preferences_t prefs;
    std::memset(&prefs, 0, sizeof(prefs));
    prefs.frameInfo.blockSizeID = LZ4F_max64KB;
    prefs.frameInfo.blockMode = LZ4F_blockIndependent;
    prefs.frameInfo.contentChecksumFlag = LZ4F_noContentChecksum;
    prefs.frameInfo.blockChecksumFlag = LZ4F_noBlockChecksum;
    prefs.frameInfo.contentSize = 0;
    prefs.compressionLevel = 9;
    prefs.autoFlush = 1;
    return prefs;
}

}  // namespace

void LZ4::Encode(std::span<const uint8_t> input, std::vector<uint8_t>& output) {
    // Decode refuses the same range, so input this large could never be read back.
    if (input.size() >= kMaxRawSize) throw ERR_COMPRESS;
    const LZ4F_preferences_t prefs = WriterPreferences();

    // Room for the header, the frame header and the bound of every chunk plus the frame's end.
    size_t room = kPackedHeader + LZ4F_HEADER_SIZE_MAX + LZ4F_compressBound(0, &prefs);
    // For example, an input of two and a half chunks adds three bounds: two for full chunks and
    // one for the half chunk.
    for (size_t at = 0; at < input.size(); at += kChunk) {
        room += LZ4F_compressBound(std::min(kChunk, input.size() - at), &prefs);
    }
    output.assign(room, 0);
    StoreU32LE(output.data(), 0);
    StoreU32LE(output.data() + 4, static_cast<uint32_t>(input.size()));

    LZ4F_cctx* raw = nullptr;
    LastResult = static_cast<int64_t>(LZ4F_createCompressionContext(&raw, LZ4F_VERSION));
    std::unique_ptr<LZ4F_cctx, CctxDeleter> ctx(raw);
    if (LZ4F_isError(static_cast<size_t>(LastResult)) || !ctx) throw ERR_COMPRESS;

    size_t written = kPackedHeader;
    // Each LZ4F call writes at output+written and returns the bytes it produced; an error code
    // throws before it is counted, and LastResult keeps it for the caller.
    auto step = [&](size_t result) {
        LastResult = static_cast<int64_t>(result);
        if (LZ4F_isError(result)) throw ERR_COMPRESS;
        written += result;
    };
    step(LZ4F_compressBegin(ctx.get(), output.data() + written, output.size() - written, &prefs));
    for (size_t at = 0; at < input.size(); at += kChunk) {
        const size_t chunk = std::min(kChunk, input.size() - at);
        step(LZ4F_compressUpdate(ctx.get(), output.data() + written, output.size() - written,
                                 input.data() + at, chunk, nullptr));
    }
    step(LZ4F_compressEnd(ctx.get(), output.data() + written, output.size() - written, nullptr));
    output.resize(written);

    // Round-trips the output through Decode and compares it byte for byte; a decode failure or any
    // mismatch becomes ERR_VERIFY.
    if (Verify) {
        std::vector<uint8_t> check;
        try {
            Decode(output, check);
        } catch (ERR) {
            throw ERR_VERIFY;
        }
        if (check.size() != input.size() ||
            (!check.empty() && std::memcmp(check.data(), input.data(), check.size()) != 0)) {
            throw ERR_VERIFY;
        }
    }
}

void LZ4::Decode(std::span<const uint8_t> input, std::vector<uint8_t>& output) {
    if (input.size() < kPackedHeader) throw ERR_DECOMPRESS;
    if (LoadU32LE(input.data()) != 0) throw ERR_DECOMPRESS;
    const uint32_t rawSize = LoadU32LE(input.data() + 4);
    const uint64_t frameBytes = input.size() - kPackedHeader;
    // These checks come before the allocation, so a damaged header that claims more than the frame
    // could expand to cannot force a huge buffer.
    if (rawSize >= kMaxRawSize || rawSize > MaxRawSize ||
        rawSize > frameBytes * kMaxExpansion + kExpansionSlack)
        throw ERR_DECOMPRESS;

    // The 256 spare bytes let an overlong frame write past rawSize, so the final size comparison
    // catches it.
    output.assign(static_cast<size_t>(rawSize) + 256, 0);
    LZ4F_dctx* raw = nullptr;
    LastResult = static_cast<int64_t>(LZ4F_createDecompressionContext(&raw, LZ4F_VERSION));
    std::unique_ptr<LZ4F_dctx, DctxDeleter> ctx(raw);
    if (LZ4F_isError(static_cast<size_t>(LastResult)) || !ctx) throw ERR_DECOMPRESS;

    size_t in = kPackedHeader;
    size_t out = 0;
    bool finished = false;
    while (in < input.size()) {
        size_t outSize = output.size() - out;
        size_t inSize = input.size() - in;
        const size_t result =
            LZ4F_decompress(ctx.get(), output.data() + out, &outSize, input.data() + in, &inSize, nullptr);
        LastResult = static_cast<int64_t>(result);
        if (LZ4F_isError(result)) {
            std::printf("%s\n", LZ4F_getErrorName(result));
            throw ERR_DECOMPRESS;
        }
        in += inSize;
        out += outSize;
        // A result of 0 means LZ4F reached the frame's end.
        if (result == 0) {
            finished = true;
            break;
        }
        if (inSize == 0 && outSize == 0) break;  // output full: more data than the header claims
    }
    // A frame that ends early, or that does not give back exactly the recorded size, is damaged.
    if (!finished || out != rawSize) throw ERR_DECOMPRESS;
    output.resize(out);
}

WriteResult WritePackedFile(const std::string& path, const void* bytes, size_t size) {
    if (path.empty()) return {"no file name"};
    if (size > 0 && !bytes) return {path + ": nothing to write"};
    std::vector<uint8_t> packed;
    try {
        LZ4 codec;
        codec.Encode(std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), size), packed);
    } catch (CODEC::ERR) {
        return {path + ": the data cannot be packed"};
    } catch (const std::bad_alloc&) {
        return {path + ": " + plat::SystemReason(ENOMEM)};
    }
    // Packing and allocation failures come back as messages rather than exceptions; the inverted
    // bytes are then written through ReplaceFile.
    Invert(packed);
    return {plat::ReplaceFile(path, packed)};
}

std::optional<std::vector<uint8_t>> ReadPackedFile(const std::string& path, bool* unpacked,
                                                   uint32_t maxRawSize, std::string* readError) {
    // Clamping keeps the file-size check and the codec's own limit within the range Decode
    // accepts.
    maxRawSize = std::min(maxRawSize, LZ4::kMaxRawSize - 1);
    if (unpacked) *unpacked = false;
    if (readError) readError->clear();
    auto failed = [&](int error) -> std::optional<std::vector<uint8_t>> {
        if (readError) *readError = plat::SystemReason(error);
        return std::nullopt;
    };
    // Not blocking: a FIFO in the file's place must not hang the player.
    plat::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        // A missing file (or a path through a file) is no file at all, not one that cannot be read.
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        return failed(errno);
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) return failed(errno);
    if (S_ISDIR(info.st_mode)) return failed(EISDIR);
    if (!S_ISREG(info.st_mode)) {
        if (readError) *readError = "not a regular file";
        return std::nullopt;
    }
    // An empty file, or one whose stored size is above maxRawSize, reads as absent and leaves
    // readError empty.
    if (info.st_size <= 0 || static_cast<uint64_t>(info.st_size) > maxRawSize) return std::nullopt;
    std::vector<uint8_t> stored(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < stored.size()) {
        const ssize_t n = ::read(file.Get(), stored.data() + done, stored.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(errno);
        if (n == 0) return failed(EIO);  // the file shrank while it was read
        done += static_cast<size_t>(n);
    }

    // Decoding works on an inverted copy so that the stored bytes stay intact as the fallback.
    std::vector<uint8_t> packed(stored);
    Invert(packed);
    try {
        LZ4 codec;
        codec.MaxRawSize = maxRawSize;
        std::vector<uint8_t> plain;
        codec.Decode(packed, plain);
        if (unpacked) *unpacked = true;
        return plain;
    } catch (CODEC::ERR) {
    } catch (const std::bad_alloc&) {
    }
    // Every decode failure falls through to here, with *unpacked left false.
    return stored;  // not packed, packed by another tool, or damaged: the bytes as stored
}
