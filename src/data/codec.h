#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Codecs over byte buffers. Failures are thrown as CODEC::ERR; WritePackedFile and ReadPackedFile
// catch them.
class CODEC {
public:
    enum ERR {
        ERR_COMPRESS = 0,    // compression failed
        ERR_DECOMPRESS = 1,  // bad header, damaged or truncated data
        ERR_VERIFY = 2,      // verification found a difference
    };

    virtual ~CODEC() = default;
    // The base codec does nothing.
    virtual void Encode(std::span<const uint8_t> input, std::vector<uint8_t>& output) {
        (void)input;
        (void)output;
    }
    virtual void Decode(std::span<const uint8_t> input, std::vector<uint8_t>& output) {
        (void)input;
        (void)output;
    }
};

// The packed save-file codec. Packed form (before the inversion that the file functions apply):
//   u32 0 | u32 raw size (below 0x40000000) | one LZ4 frame of the raw data
// Frame settings: 64 KB independent blocks, no checksums, no content size, level 9, auto-flush,
// input fed in chunks of at most 64 KB. Any LZ4 frame decoder reads the result.
class LZ4 : public CODEC {
public:
    static constexpr uint32_t kMaxRawSize = 0x40000000u;
    static constexpr size_t kChunk = 65536;

    bool Verify = false;  // after encoding, decode again and compare (throws ERR_VERIFY)
    // Decode refuses a raw size above this (each kind of file sets what it can plausibly hold).
    uint32_t MaxRawSize = kMaxRawSize - 1;
    int64_t LastResult = 0;  // the last result code of the LZ4 library

    // output = header + frame. Throws ERR_COMPRESS (also for input of kMaxRawSize or more) or,
    // with Verify, ERR_VERIFY.
    void Encode(std::span<const uint8_t> input, std::vector<uint8_t>& output) override;
    // output = the raw bytes. Throws ERR_DECOMPRESS when the first word is not 0, the raw size is
    // kMaxRawSize or more, above MaxRawSize or larger than the frame can expand to, the frame is damaged
    // or ends early, or it does not decode to exactly the raw size.
    void Decode(std::span<const uint8_t> input, std::vector<uint8_t>& output) override;
};

// What writing a file came to: written, or why not. `error` names the file the system refused and
// gives its reason in the system's words ("savedata/score.bin.tmp: Permission denied", "...: No space
// left on device"), so one log line can say what a player needs to fix.
struct [[nodiscard]] WriteResult {
    std::string error;  // empty when the file was written

    bool Ok() const { return error.empty(); }
    explicit operator bool() const { return Ok(); }
};

// Packs bytes into a save file: LZ4::Encode, every byte inverted. The file is written to "<path>.tmp"
// beside it, flushed to the disk and renamed over path only when completely written, so a crash, a full
// disk or a refused write never touches the file already there (a failed write removes what it made of
// the temporary file, never a folder standing in its place). The result says why a write failed; the
// callers log it.
WriteResult WritePackedFile(const std::string& path, const void* bytes, size_t size);

// Reads a save file. Nothing when the file cannot be opened or read, is not a regular file, is empty
// or is larger than maxRawSize (at most LZ4::kMaxRawSize - 1). A packed file gives its decoded bytes; a
// file that is not packed, whose frame is damaged or truncated, or that would unpack to more than
// maxRawSize bytes, gives its bytes exactly as stored (the caller's bounded parse then decides).
// unpacked (when given) tells which of the two happened. readError (when given) is set when nothing
// came back because of the file system rather than the bytes: the file cannot be opened or read, or is
// a folder or another kind of non-regular file; it gives the system's reason ("Permission denied", "Is a
// directory"). It stays empty for a missing file, and for one that was read but is empty or too large.
std::optional<std::vector<uint8_t>> ReadPackedFile(const std::string& path, bool* unpacked = nullptr,
                                                   uint32_t maxRawSize = LZ4::kMaxRawSize - 1,
                                                   std::string* readError = nullptr);
