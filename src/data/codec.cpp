#include "data/codec.h"

#include <lz4frame.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "data/byte_order.h"
#include "data/file_ptr.h"

namespace {

constexpr size_t kPackedHeader = 8;
// One LZ4 input byte never yields more than 255 output bytes; anything claiming more is damaged.
constexpr uint64_t kMaxExpansion = 256;
constexpr uint64_t kExpansionSlack = 65536;

void Invert(std::vector<uint8_t>& bytes) {
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
}

struct CctxDeleter {
    void operator()(LZ4F_cctx* c) const { LZ4F_freeCompressionContext(c); }
};
struct DctxDeleter {
    void operator()(LZ4F_dctx* d) const { LZ4F_freeDecompressionContext(d); }
};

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
    if (input.size() >= kMaxRawSize) throw ERR_COMPRESS;
    const LZ4F_preferences_t prefs = WriterPreferences();

    // Room for the header, the frame header and the bound of every chunk plus the frame's end.
    size_t room = kPackedHeader + LZ4F_HEADER_SIZE_MAX + LZ4F_compressBound(0, &prefs);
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
    if (rawSize >= kMaxRawSize || rawSize > MaxRawSize ||
        rawSize > frameBytes * kMaxExpansion + kExpansionSlack)
        throw ERR_DECOMPRESS;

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

bool WritePackedFile(const std::string& path, const void* bytes, size_t size) {
    if (path.empty() || (size > 0 && !bytes)) return false;
    std::vector<uint8_t> packed;
    try {
        LZ4 codec;
        codec.Encode(std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), size), packed);
    } catch (CODEC::ERR) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    Invert(packed);

    // Write beside the old file and swap only a complete file in.
    const std::string temp = path + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(packed.data(), 1, packed.size(), file) == packed.size();
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

std::optional<std::vector<uint8_t>> ReadPackedFile(const std::string& path, bool* unpacked,
                                                   uint32_t maxRawSize) {
    maxRawSize = std::min(maxRawSize, LZ4::kMaxRawSize - 1);
    if (unpacked) *unpacked = false;
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    if (fseeko(file.get(), 0, SEEK_END) != 0) return std::nullopt;
    const off_t size = ftello(file.get());
    if (size <= 0 || static_cast<uint64_t>(size) > maxRawSize) return std::nullopt;
    if (fseeko(file.get(), 0, SEEK_SET) != 0) return std::nullopt;
    std::vector<uint8_t> stored(static_cast<size_t>(size));
    if (std::fread(stored.data(), 1, stored.size(), file.get()) != stored.size()) return std::nullopt;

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
    return stored;  // not packed, packed by another tool, or damaged: the bytes as stored
}
