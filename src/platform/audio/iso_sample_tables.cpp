#include "platform/audio/iso_sample_tables.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#include "platform/audio/sample_rate_limits.h"
#include "platform/system/byte_fields.h"

namespace plat {

namespace {

constexpr uint32_t BoxTag(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

std::string BoxTagText(uint32_t tag) {
    std::string s = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<char>((tag >> shift) & 0xFF);
        s += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return s + "'";
}

// Boxes FFmpeg reads as a list of boxes, wherever they stand.
constexpr uint32_t kIsoContainerBoxes[] = {
    BoxTag("moov"), BoxTag("trak"), BoxTag("mdia"), BoxTag("minf"), BoxTag("edts"), BoxTag("dinf"),
    BoxTag("mvex"), BoxTag("moof"), BoxTag("traf"), BoxTag("mfra"), BoxTag("udta"), BoxTag("tref"),
    BoxTag("sinf"), BoxTag("schi"), BoxTag("wave"), BoxTag("ilst"),
};

// The tables checked: every box whose count FFmpeg allocates by.
constexpr uint32_t kIsoTableBoxes[] = {
    BoxTag("stts"), BoxTag("ctts"), BoxTag("stsc"), BoxTag("stsz"), BoxTag("stz2"), BoxTag("stco"),
    BoxTag("co64"), BoxTag("stss"), BoxTag("stps"), BoxTag("elst"), BoxTag("sbgp"), BoxTag("sgpd"),
    BoxTag("trun"), BoxTag("senc"), BoxTag("saiz"), BoxTag("saio"), BoxTag("tfra"),
};

template <size_t N>
bool IsBoxOneOf(uint32_t tag, const uint32_t (&list)[N]) {
    return std::find(std::begin(list), std::end(list), tag) != std::end(list);
}

// A box nested deeper than this is not read (FFmpeg itself stops at ten levels).
constexpr int kMaxBoxDepth = 16;
// The most samples one track or fragment may declare: ten minutes at the highest accepted rate, one frame
// a sample (PCM in QuickTime).
constexpr uint64_t kMaxTrackSamples = uint64_t(600) * uint64_t(kMaxSampleRate);

class IsoSampleTableCheck {
public:
    explicit IsoSampleTableCheck(std::span<const uint8_t> file)
        : file_(file), fileBytes_(file.size()), bound_(std::min<uint64_t>(file.size(), kMaxTrackSamples)) {}

    std::string Run() {
        Walk(0, file_.size(), 0, nullptr);
        if (why_.empty() && totalSamples_ > fileBytes_)
            why_ = "its tracks and fragments declare " + std::to_string(totalSamples_) + " samples in " +
                   std::to_string(fileBytes_) + " bytes";
        return why_;
    }

private:
    // What the tables of one sample table box say together.
    struct SampleTable {
        std::vector<std::pair<uint64_t, uint64_t>> runs;  // stsc: first chunk, samples per chunk
        std::optional<uint64_t> chunks;                   // stco / co64 entries
    };

    // A big-endian field, as FFmpeg reads it: past the file's end it reads 0.
    uint64_t Field(size_t at, size_t bytes) const {
        if (at > file_.size() || file_.size() - at < bytes) return 0;
        return LoadBe(file_, at, bytes);
    }

    void Walk(size_t at, size_t end, int depth, SampleTable* table) {
        if (depth > kMaxBoxDepth) return;
        while (why_.empty() && end - at >= 8) {
            uint64_t size = Field(at, 4);
            const auto type = static_cast<uint32_t>(Field(at + 4, 4));
            size_t header = 8;
            if (size == 1) {
                if (end - at < 16) return;
                size = Field(at + 8, 8);
                header = 16;
            } else if (size == 0) {
                size = end - at;  // to the end of the enclosing box
            }
            if (size < header) return;
            const size_t boxEnd = size >= end - at ? end : at + static_cast<size_t>(size);
            Box(type, at + header, boxEnd, depth, table);
            at = boxEnd;
        }
    }

    void Box(uint32_t type, size_t payload, size_t end, int depth, SampleTable* table) {
        if (type == BoxTag("cmov")) {
            why_ = "its movie header is compressed";
        } else if (type == BoxTag("stbl")) {
            SampleTable own;
            Walk(payload, end, depth + 1, &own);
            if (why_.empty()) CheckChunkRuns(own);
        } else if (IsBoxOneOf(type, kIsoContainerBoxes)) {
            Walk(payload, end, depth + 1, nullptr);
        } else if (type == BoxTag("meta")) {
            // ISO's meta box has a version and flags before its boxes, QuickTime's none: FFmpeg reads the
            // boxes from the first 'hdlr' it finds at a multiple of four bytes in.
            for (size_t at = payload; at < end && end - at > 8; at += 4) {
                if (Field(at, 4) == BoxTag("hdlr")) {
                    Walk(at - 4, end, depth + 1, nullptr);
                    break;
                }
            }
        } else if (type == BoxTag("stsd")) {
            ScanSampleDescriptions(payload, end, depth);
        } else if (IsBoxOneOf(type, kIsoTableBoxes)) {
            Table(type, payload, end, table);
        }
    }

    // FFmpeg reads the boxes after each sample description's fields, where they begin depends on the kind
    // and version of the description: any table inside one is found by its name, wherever it starts.
    void ScanSampleDescriptions(size_t payload, size_t end, int depth) {
        for (size_t at = payload; why_.empty() && end - at >= 16; ++at) {
            const auto type = static_cast<uint32_t>(Field(at + 4, 4));
            const uint64_t size = Field(at, 4);
            if (!IsBoxOneOf(type, kIsoTableBoxes) || size < 16 || size > end - at) continue;
            Box(type, at + 8, at + static_cast<size_t>(size), depth + 1, nullptr);
        }
    }

    // Entries the table's count field declares, checked against the bytes its box holds for them after
    // `header` bytes; nullopt (and the reason kept) when they do not fit.
    std::optional<uint64_t> Entries(uint32_t type, size_t payload, size_t end, size_t countAt, size_t header,
                                    uint64_t entryBytes) {
        const uint64_t count = Field(payload + countAt, 4);
        const uint64_t room = end - payload > header ? end - payload - header : 0;
        if (entryBytes > 0 && count > room / entryBytes) {
            why_ = "the sample table " + BoxTagText(type) + " declares " + std::to_string(count) +
                   " entries in " + std::to_string(room) + " bytes";
            return std::nullopt;
        }
        return count;
    }

    bool Samples(uint32_t type, uint64_t samples) {
        if (samples <= bound_) return true;
        why_ = BoxTagText(type) + " declares " + std::to_string(samples) + " samples, more than " +
               (bound_ < kMaxTrackSamples ? "the file's " + std::to_string(fileBytes_) + " bytes can hold"
                                          : "ten minutes of sound");
        return false;
    }

    void Table(uint32_t type, size_t payload, size_t end, SampleTable* table) {
        const uint64_t version = Field(payload, 1);
        const uint64_t flags = Field(payload, 4) & 0xFFFFFF;
        if (type == BoxTag("stts")) {
            const auto count = Entries(type, payload, end, 4, 8, 8);
            if (!count) return;
            uint64_t samples = 0;
            for (uint64_t i = 0; i < *count && samples <= bound_; ++i)
                samples += Field(payload + 8 + i * 8, 4);
            Samples(type, samples);
        } else if (type == BoxTag("stsz") || type == BoxTag("stz2")) {
            const bool compact = type == BoxTag("stz2");
            const uint64_t fixedSize = compact ? 0 : Field(payload + 4, 4);
            const uint64_t fieldBits = compact ? Field(payload + 7, 1) : 32;
            const uint64_t count = Field(payload + 8, 4);
            if (fixedSize == 0) {
                const uint64_t room = end - payload > 12 ? end - payload - 12 : 0;
                if (fieldBits > 0 && count > room * 8 / fieldBits) {
                    why_ = "the sample table " + BoxTagText(type) + " declares " + std::to_string(count) +
                           " entries in " + std::to_string(room) + " bytes";
                    return;
                }
            } else if (count > fileBytes_ / fixedSize) {
                why_ = BoxTagText(type) + " declares " + std::to_string(count) + " samples of " +
                       std::to_string(fixedSize) + " bytes in a file of " + std::to_string(fileBytes_);
                return;
            }
            if (Samples(type, count)) totalSamples_ += count;
        } else if (type == BoxTag("stsc")) {
            const auto count = Entries(type, payload, end, 4, 8, 12);
            if (!count) return;
            for (uint64_t i = 0; i < *count; ++i) {
                const uint64_t perChunk = Field(payload + 8 + i * 12 + 4, 4);
                if (!Samples(type, perChunk)) return;
                if (table != nullptr) table->runs.emplace_back(Field(payload + 8 + i * 12, 4), perChunk);
            }
        } else if (type == BoxTag("stco") || type == BoxTag("co64")) {
            const auto count = Entries(type, payload, end, 4, 8, type == BoxTag("stco") ? 4 : 8);
            if (count && table != nullptr) table->chunks = *count;
        } else if (type == BoxTag("ctts")) {
            Entries(type, payload, end, 4, 8, 8);
        } else if (type == BoxTag("stss") || type == BoxTag("stps")) {
            Entries(type, payload, end, 4, 8, 4);
        } else if (type == BoxTag("elst")) {
            Entries(type, payload, end, 4, 8, version == 1 ? 20 : 12);
        } else if (type == BoxTag("sbgp")) {
            const size_t at = version == 1 ? 12 : 8;
            Entries(type, payload, end, at, at + 4, 8);
        } else if (type == BoxTag("sgpd")) {
            const size_t at = 8 + (version == 1 ? 4 : 0) + (version >= 2 ? 4 : 0);
            Entries(type, payload, end, at, at + 4, 1);
        } else if (type == BoxTag("trun")) {
            const size_t header = 8 + ((flags & 0x1) != 0 ? 4 : 0) + ((flags & 0x4) != 0 ? 4 : 0);
            const auto perSample = static_cast<uint64_t>(4 * std::popcount(flags & 0xF00));
            const auto count = Entries(type, payload, end, 4, header, perSample);
            if (count && Samples(type, *count)) totalSamples_ += *count;
        } else if (type == BoxTag("senc")) {
            Samples(type, Field(payload + 4, 4));
        } else if (type == BoxTag("saiz")) {
            const size_t at = (flags & 1) != 0 ? 13 : 5;
            const bool sized = Field(payload + at - 1, 1) != 0;
            const auto count = Entries(type, payload, end, at, at + 4, sized ? 0 : 1);
            if (count) Samples(type, *count);
        } else if (type == BoxTag("saio")) {
            const size_t at = (flags & 1) != 0 ? 12 : 4;
            Entries(type, payload, end, at, at + 4, version == 0 ? 4 : 8);
        } else if (type == BoxTag("tfra")) {
            const uint64_t lengths = Field(payload + 8, 4);
            const uint64_t entry =
                (version == 1 ? 16 : 8) + ((lengths >> 4) & 3) + ((lengths >> 2) & 3) + (lengths & 3) + 3;
            Entries(type, payload, end, 12, 16, entry);
        }
    }

    // The samples a sample table's chunks hold: each run of chunks from its first chunk to the next run's,
    // the last to the last chunk.
    void CheckChunkRuns(const SampleTable& table) {
        if (!table.chunks || table.runs.empty()) return;
        uint64_t samples = 0;
        for (size_t i = 0; i < table.runs.size() && samples <= bound_; ++i) {
            const uint64_t first = table.runs[i].first;
            const uint64_t next = i + 1 < table.runs.size() ? table.runs[i + 1].first : *table.chunks + 1;
            const uint64_t chunks = next > first ? std::min(next - first, *table.chunks) : 0;
            samples += chunks * table.runs[i].second;  // both below 2^32: no overflow
        }
        Samples(BoxTag("stsc"), samples);
    }

    std::span<const uint8_t> file_;
    uint64_t fileBytes_;
    uint64_t bound_;
    uint64_t totalSamples_ = 0;
    std::string why_;
};

}  // namespace

std::string CheckIsoSampleTables(std::span<const uint8_t> file) {
    return IsoSampleTableCheck(file).Run();
}

}  // namespace plat
