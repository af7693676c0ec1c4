#pragma once
// Shared pieces of the music tests: Ogg fixtures made with libvorbisenc, an in-memory byte source for the
// decoder, and a puller that collects the decoder's blocks.

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "audio/kt_bgm_decoder.h"
#include "package_writer.h"
#include "platform/audio/pcm_converter.h"
#include "support/fake_clock.h"
#include "support/file_bytes.h"
#include "support/log_capture.h"
#include "support/ogg_encoder.h"
#include "support/temp_dir.h"

namespace bgmtest {

// A rising sweep (200 Hz up by 300 Hz a second): every stretch of it differs from every other, so a
// sample comparison tells exactly where playback is.
inline std::vector<unsigned char> SweepOgg(size_t frames, std::vector<std::string> comments, int channels = 2,
                                           long rate = 44100, float quality = 0.5f) {
    std::vector<float> s(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(rate);
        const float v = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * (200 * t + 150 * t * t)));
        for (int c = 0; c < channels; ++c) s[i * channels + c] = c == 1 ? -v : v;
    }
    testsupport::OggEncodeOptions o;
    o.channels = channels;
    o.rate = rate;
    o.quality = quality;
    o.comments = std::move(comments);
    return testsupport::EncodeOggVorbis(s, o);
}

// The same stream claiming another sample rate in its identification header (the page checksum made
// right again), as a damaged or hostile file would. Empty when the first page is not laid out as expected.
inline std::vector<unsigned char> WithDeclaredRate(std::vector<unsigned char> ogg, uint32_t rate) {
    // The first page: a 27-byte header, its segment table, then the identification packet alone, whose
    // rate is the little-endian word 12 bytes in.
    if (ogg.size() < 27 || std::memcmp(ogg.data(), "OggS", 4) != 0) return {};
    const size_t header = 27 + size_t(ogg[26]);
    size_t body = 0;
    for (size_t i = 27; i < header && i < ogg.size(); ++i) body += ogg[i];
    if (body < 16 || ogg.size() < header + body || ogg[header] != 1) return {};
    for (size_t i = 0; i < 4; ++i) ogg[header + 12 + i] = static_cast<unsigned char>(rate >> (8 * i));
    ogg_page page{ogg.data(), static_cast<long>(header), ogg.data() + header, static_cast<long>(body)};
    ogg_page_checksum_set(&page);
    return ogg;
}

// Where one page of an Ogg file lies: its header (with the segment table) and its body.
struct PageAt {
    size_t at = 0;
    size_t headerBytes = 0;
    size_t bodyBytes = 0;
    int64_t granule = -1;
    size_t End() const { return at + headerBytes + bodyBytes; }
};

// The pages of a well-formed file, front to back (the fixtures come from the test encoder).
inline std::vector<PageAt> PagesOf(const std::vector<unsigned char>& ogg) {
    std::vector<PageAt> pages;
    size_t at = 0;
    while (at + 27 <= ogg.size() && std::memcmp(&ogg[at], "OggS", 4) == 0) {
        PageAt p;
        p.at = at;
        p.headerBytes = 27 + size_t(ogg[at + 26]);
        if (at + p.headerBytes > ogg.size()) break;
        for (size_t i = at + 27; i < at + p.headerBytes; ++i) p.bodyBytes += ogg[i];
        uint64_t granule = 0;
        for (size_t i = 0; i < 8; ++i) granule |= uint64_t(ogg[at + 6 + i]) << (8 * i);
        p.granule = static_cast<int64_t>(granule);
        if (p.End() > ogg.size()) break;
        pages.push_back(p);
        at = p.End();
    }
    return pages;
}

inline void PutLittleEndian(unsigned char* at, uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void SetChecksum(std::vector<unsigned char>& ogg, const PageAt& p) {
    ogg_page page{ogg.data() + p.at, static_cast<long>(p.headerBytes), ogg.data() + p.at + p.headerBytes,
                  static_cast<long>(p.bodyBytes)};
    ogg_page_checksum_set(&page);
}

// The same file under another serial number, every page's checksum made right again.
inline std::vector<unsigned char> WithSerial(std::vector<unsigned char> ogg, uint32_t serial) {
    for (const PageAt& p : PagesOf(ogg)) {
        PutLittleEndian(ogg.data() + p.at + 14, serial, 4);
        SetChecksum(ogg, p);
    }
    return ogg;
}

// The same stream with every page position moved on by `by`, as a stream cut from a longer one begins: its
// sample frames count from its first audio page's position.
inline std::vector<unsigned char> WithPositionsFrom(std::vector<unsigned char> ogg, int64_t by) {
    for (const PageAt& p : PagesOf(ogg)) {
        if (p.granule <= 0) continue;  // the headers' pages, and pages where no packet ends
        PutLittleEndian(ogg.data() + p.at + 6, static_cast<uint64_t>(p.granule + by), 8);
        SetChecksum(ogg, p);
    }
    return ogg;
}

// `ogg` with its page `page` flagged as its stream's last, though pages of the stream follow.
inline std::vector<unsigned char> WithEndOfStreamAt(std::vector<unsigned char> ogg, size_t page) {
    const PageAt at = PagesOf(ogg).at(page);
    ogg[at.at + 5] |= 4;
    SetChecksum(ogg, at);
    return ogg;
}

// `ogg` with its page `page` claiming position `granule`.
inline std::vector<unsigned char> WithPosition(std::vector<unsigned char> ogg, size_t page, int64_t granule) {
    const PageAt at = PagesOf(ogg).at(page);
    PutLittleEndian(ogg.data() + at.at + 6, static_cast<uint64_t>(granule), 8);
    SetChecksum(ogg, at);
    return ogg;
}

inline std::vector<unsigned char> Joined(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The whole file decoded in one go by libvorbisfile and converted as the streamer converts, as the
// reference to compare against.
inline std::vector<int16_t> Reference(const std::vector<unsigned char>& ogg) {
    OggVorbis_File vf;
    std::vector<int16_t> out;
    struct Reader {
        const std::vector<unsigned char>* bytes;
        size_t pos;
    } reader{&ogg, 0};
    const ov_callbacks callbacks{[](void* dst, size_t size, size_t count, void* h) -> size_t {
                                     auto* r = static_cast<Reader*>(h);
                                     if (size == 0) return 0;
                                     const size_t n = std::min(count, (r->bytes->size() - r->pos) / size);
                                     std::memcpy(dst, r->bytes->data() + r->pos, n * size);
                                     r->pos += n * size;
                                     return n;
                                 },
                                 nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0) return out;
    const vorbis_info* info = ov_info(&vf, -1);
    plat::PcmConverter converter(info->channels, info->rate);
    std::vector<int16_t> block(8192);
    int section = 0;
    for (;;) {
        const long got = ov_read(&vf, reinterpret_cast<char*>(block.data()),
                                 static_cast<int>(block.size() * sizeof(int16_t)), 0, 2, 1, &section);
        if (got == OV_HOLE) continue;
        if (got <= 0) break;
        converter.Convert(std::span<const int16_t>(block.data(), static_cast<size_t>(got) / 2), out);
    }
    ov_clear(&vf);
    return out;
}

// A file of the fuzz corpus (the reproducers of past faults), by its path under fuzz/corpus; empty when
// missing.
inline std::vector<unsigned char> CorpusFile(const char* relative) {
    return testsupport::ReadBytes(
        (std::filesystem::path(TESS_TEST_DATA_DIR) / ".." / "fuzz" / "corpus" / relative).string());
}

// A looping music whose loop point cannot be read back: its first pass plays, then the read after every
// seek back fails or ends at once.
inline constexpr const char* kUnreadableLoopOgg = "music/slow_loop.ogg";

struct MemorySource {
    std::vector<unsigned char> bytes;
    size_t pos = 0;
    int closes = 0;
    int seeks = 0;
    uint64_t bytesRead = 0;
    uint64_t reads = 0;
    size_t failAfter = SIZE_MAX;  // reads from this offset on deliver nothing

    KT_BGM_SOURCE Source() {
        KT_BGM_SOURCE s;
        s.handle = this;
        s.read = [](void* dst, size_t size, size_t count, void* h) -> size_t {
            auto* m = static_cast<MemorySource*>(h);
            ++m->reads;
            if (m->pos >= m->failAfter || size == 0) return 0;
            const size_t end = std::min(m->bytes.size(), m->failAfter);
            const size_t n = std::min(count, (end - m->pos) / size);
            std::memcpy(dst, m->bytes.data() + m->pos, n * size);
            m->pos += n * size;
            m->bytesRead += n * size;
            return n;
        };
        s.seek = [](void* h, int64_t off, int origin) -> int {
            auto* m = static_cast<MemorySource*>(h);
            ++m->seeks;
            const int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(m->pos) : int64_t(m->bytes.size());
            if (base + off < 0 || base + off > int64_t(m->bytes.size())) return -1;
            m->pos = static_cast<size_t>(base + off);
            return 0;
        };
        s.close = [](void* h) -> int {
            ++static_cast<MemorySource*>(h)->closes;
            return 0;
        };
        s.tell = [](void* h) -> long { return static_cast<long>(static_cast<MemorySource*>(h)->pos); };
        return s;
    }
};

// The one line logged about music `name`: it names the music and says `why`.
inline void ExpectOneLine(const testsupport::LogCapture& log, std::string_view name, std::string_view why) {
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("music: " + std::string(name) + ": "), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(why), std::string::npos) << log.lines[0];
}

// A processor clock that never moves, for the players and decoders of tests that are not about what
// decoding costs: the music's processor-time share never ends their music however slowly the machine
// decodes, and Play always fills its first halves. The share itself is tested on clocks made to cost.
inline const plat::Clock& StillCpuClock() {
    static const tess::test::FakeClock clock;
    return clock;
}

// The most packets libvorbis decoded between two readings of a processor clock that never moves: every
// look at a call's limits reads it. Packet numbers climb by one a packet; after a seek or a set-up they
// start again (from where the seek landed), which counts as the one packet that gave the new number.
class PacketCountingClock final : public plat::Clock {
public:
    explicit PacketCountingClock(const KT_BGM_DECODER& decoder) : decoder_(decoder) {}
    int64_t Microseconds() const override {
        const int64_t now = decoder_.LastDecodedPacket();
        if (now >= 0) most_ = std::max(most_, last_ >= 0 && now >= last_ ? now - last_ : int64_t(1));
        last_ = now;
        return 0;
    }
    int64_t Most() const { return most_; }

private:
    const KT_BGM_DECODER& decoder_;
    mutable int64_t last_ = -1;
    mutable int64_t most_ = 0;
};

// Runs Decode and collects staged blocks until `frames` stereo frames are gathered (or nothing new comes).
inline std::vector<int16_t> Pull(KT_BGM_DECODER& d, size_t frames) {
    std::vector<int16_t> out;
    while (out.size() < frames * 2) {
        const uint64_t before = d.StagedCount();
        d.Decode();
        if (d.StagedCount() == before) break;
        const auto* p = reinterpret_cast<const int16_t*>(d.Staged().data());
        out.insert(out.end(), p, p + KT_BGM_DECODER::kHalfBytes / 2);
    }
    out.resize(std::min(out.size(), frames * 2));
    return out;
}

// Decoding after a seek is not bit-identical to a straight decode (the first packet after it overlaps
// differently), so comparisons allow this much error; a wrong position differs by thousands.
inline constexpr int kTolerance = 64;

// Largest difference between out[outAt ..) and ref[refAt ..) over `frames` frames.
inline int MaxDiff(const std::vector<int16_t>& out, size_t outAt, const std::vector<int16_t>& ref,
                   size_t refAt, size_t frames) {
    int worst = 0;
    for (size_t i = 0; i < frames * 2; ++i) {
        const int d = std::abs(int(out.at(outAt * 2 + i)) - int(ref.at(refAt * 2 + i)));
        worst = std::max(worst, d);
    }
    return worst;
}

// A package file in a private temporary folder, deleted with the object. Entry 0 is a placeholder project.
class TempPackage {
public:
    explicit TempPackage(const std::vector<std::pair<std::string, std::vector<unsigned char>>>& files)
        : path_(dir_.File("music.dat")) {
        PackageWriter w;
        w.AddText("project", "placeholder");
        for (const auto& [name, bytes] : files) w.Add(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        ok_ = w.Write(path_);
    }
    TempPackage(const TempPackage&) = delete;
    TempPackage& operator=(const TempPackage&) = delete;

    bool Ok() const { return ok_; }
    const std::string& Path() const { return path_; }

private:
    testsupport::TempDir dir_;
    std::string path_;
    bool ok_ = false;
};

}  // namespace bgmtest
