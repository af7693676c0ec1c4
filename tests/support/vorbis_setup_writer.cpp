/*
 * Writes Vorbis headers and tiny Ogg files bit by bit for tests of setup-header checking.
 * VorbisBitWriter packs bits least significant first. WriteVorbisBook and WriteVorbisSetup use it
 * to write codebooks and a setup header whose other sections default to the smallest a decoder
 * accepts; VorbisIdentHeader and VorbisCommentHeader write the other two headers. TinyOggLinks and
 * TinyLinkCarrying put these packets on pages through libogg. WithExtraVorbisBook reads an
 * encoder's file back, finds where the codebooks end with BitReader and CodebooksEnd, and splices
 * in a new book.
 */
#include "support/vorbis_setup_writer.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace testsupport {

namespace {

// Returns the bits needed to hold v, the ilog of the Vorbis spec: 0 gives 0, 5 gives 3, 16 gives
// 5.
int BitsOf(uint64_t v) {
    int bits = 0;
    for (; v != 0; v >>= 1) ++bits;
    return bits;
}

// Reads bits as Vorbis packs them, to find where a real header's codebooks end.
class BitReader {
public:
    BitReader(const unsigned char* bytes, size_t size) : bytes_(bytes), size_(size) {}
    uint64_t Read(int bits) {
        uint64_t v = 0;
        // Bit i of the result is the packet's next bit, taken from the low end of each byte. Past
        // the end it reads zeros and the position stops moving.
        for (int i = 0; i < bits && pos_ < size_ * 8; ++i, ++pos_)
            v |= uint64_t((bytes_[pos_ >> 3] >> (pos_ & 7)) & 1u) << i;
        return v;
    }
    size_t Pos() const { return pos_; }

private:
    const unsigned char* bytes_;
    size_t size_;
    size_t pos_ = 0;
};

// The bit where the codebooks of the setup packet `packet` end (an encoder's header: well formed).
size_t CodebooksEnd(const unsigned char* packet, size_t size) {
    BitReader r(packet, size);
    r.Read(56);  // 0x05 "vorbis"
    const uint64_t books = r.Read(8) + 1;
    for (uint64_t b = 0; b < books; ++b) {
        r.Read(24);
        const uint64_t dimensions = r.Read(16), entries = r.Read(24);
        // In an unordered book, the sparse flag gives each entry a used bit first, and only used
        // entries carry a 5-bit length.
        if (r.Read(1) == 0) {
            const bool sparse = r.Read(1) != 0;
            for (uint64_t e = 0; e < entries; ++e)
                if (!sparse || r.Read(1) != 0) r.Read(5);
        } else {
            r.Read(5);
            // An ordered book has a 5-bit first length, then runs of entries sharing a length.
            // Each run count takes as many bits as the entries still left need, and the runs end
            // once they cover every entry.
            for (uint64_t e = 0; e < entries;) e += r.Read(BitsOf(entries - e));
        }
        const uint64_t lookup = r.Read(4);
        if (lookup == 0) continue;
        r.Read(64);
        const int valueBits = static_cast<int>(r.Read(4)) + 1;
        r.Read(1);
        uint64_t values = entries * dimensions;
        // Lookup type 1 stores r values, r being the largest with r^dimensions at most entries: 16
        // entries of 2 dimensions give 4, since 5^2 = 25 is too many. Type 2 stores one value per
        // entry and dimension.
        if (lookup == 1) {
            values = 1;
            for (;;) {
                uint64_t power = 1;
                for (uint64_t d = 0; d < dimensions && power <= entries; ++d) power *= values + 1;
                if (power > entries) break;
                ++values;
            }
        }
        for (uint64_t v = 0; v < values; ++v) r.Read(valueBits);
    }
    return r.Pos();
}

void AppendPage(std::vector<unsigned char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

void VorbisBitWriter::Put(uint64_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
        // A full last byte opens a new zero byte. This includes the empty start, where used_ is 8.
        if (used_ == 8) {
            bytes_.push_back(0);
            used_ = 0;
        }
        bytes_.back() = static_cast<unsigned char>(bytes_.back() | (((value >> i) & 1u) << used_));
        ++used_;
    }
}

std::vector<unsigned char> VorbisBitWriter::Take() {
    // Marks the last byte full so a later Put starts a fresh byte. Bits left unused in the last
    // byte stay zero.
    used_ = 8;
    return std::move(bytes_);
}

void WriteVorbisBook(VorbisBitWriter& out, const VorbisBookSpec& book) {
    // A full tree: `shorter` codes one bit shorter than the rest, 2 * shorter + longer = 2^length.
    const uint32_t n = book.entries;
    out.Put(0x564342, 24);
    out.Put(book.dimensions, 16);
    out.Put(n, 24);
    out.Put(1, 1);  // ordered: lengths as runs
    if (n == 0) {
        out.Put(0, 5);  // a first length, and no runs
    } else {
        // For n of at least 3, the longest code is BitsOf(n - 1) bits, and `shorter` codes are one
        // bit shorter. For n = 3 that gives length 2 and shorter 1: one 1-bit code and two 2-bit
        // codes, since 2·1 + 2 = 4. For n = 16 it gives length 4 and shorter 0.
        const int length = BitsOf(n - 1);
        const uint64_t shorter = (uint64_t(1) << length) - n;
        out.Put(uint64_t(length - 2), 5);  // the first run's length, minus one
        // Each run count is written in BitsOf of the entries still left: first all n, then n -
        // shorter. A count of zero is valid, as when n is a power of two.
        out.Put(shorter, BitsOf(n));
        out.Put(n - shorter, BitsOf(n - shorter));
    }
    out.Put(book.lookup, 4);
    if (book.lookup == 0) return;
    out.Put(0, 32);  // minimum
    out.Put(0, 32);  // delta
    out.Put(0, 4);   // one bit a value
    out.Put(0, 1);   // not cumulative
    // The lattice: the largest r with r^dimensions <= entries, r values (none for no entries).
    uint64_t r = n == 0 ? 0 : 1;
    // This is the same lattice count CodebooksEnd works out on reading, so a reader skips exactly
    // the values written here, at 1 bit each.
    while (r != 0) {
        uint64_t power = 1;
        for (uint32_t d = 0; d < book.dimensions && power <= n; ++d) power *= r + 1;
        if (power > n) break;
        ++r;
    }
    out.Put(0, static_cast<int>(r));
}

VorbisSetupPacket WriteVorbisSetup(const VorbisSetupSpec& spec) {
    VorbisSetupPacket packet;
    VorbisBitWriter out;
    out.Put(5, 8);
    for (const char c : std::string_view("vorbis")) out.Put(static_cast<unsigned char>(c), 8);
    // sectionBits ends with seven starts: codebooks at bit 56, then times, floors, residues,
    // mappings, modes and the framing bit.
    packet.sectionBits.push_back(out.Bits());
    if (spec.rawBooks) {
        spec.rawBooks(out);
    } else {
        out.Put(spec.books.size() - 1, 8);
        for (const VorbisBookSpec& b : spec.books) WriteVorbisBook(out, b);
    }
    const auto section = [&](const VorbisSetupSpec::Section& given, const std::function<void()>& smallest) {
        packet.sectionBits.push_back(out.Bits());
        // A given writer replaces the default section whole, counts included. In the defaults a 0
        // in a 6-bit count field means one.
        if (given)
            given(out);
        else
            smallest();
    };
    section(spec.times, [&] {
        out.Put(0, 6);  // one time slot, of type 0
        out.Put(0, 16);
    });
    section(spec.floors, [&] {
        out.Put(0, 6);   // one floor
        out.Put(1, 16);  // of type 1
        out.Put(0, 5);   // no partitions
        out.Put(0, 2);   // multiplier 1
        out.Put(8, 4);   // range bits
    });
    section(spec.residues, [&] {
        out.Put(0, 6);   // one residue
        out.Put(0, 16);  // of type 0
        out.Put(0, 24);  // begin
        out.Put(0, 24);  // end
        out.Put(0, 24);  // grouping 1
        out.Put(0, 6);   // one partition class
        out.Put(spec.classBook, 8);
        out.Put(0, 3);  // no second stage
        out.Put(0, 1);
    });
    section(spec.mappings, [&] {
        out.Put(0, 6);   // one mapping
        out.Put(0, 16);  // of type 0
        out.Put(0, 1);   // one submap
        out.Put(0, 1);   // no coupling
        out.Put(0, 2);   // reserved
        out.Put(0, 8);   // time
        out.Put(0, 8);   // floor 0
        out.Put(0, 8);   // residue 0
    });
    section(spec.modes, [&] {
        out.Put(0, 6);  // one mode
        out.Put(0, 1);  // short blocks
        out.Put(0, 16);
        out.Put(0, 16);
        out.Put(0, 8);  // mapping 0
    });
    packet.sectionBits.push_back(out.Bits());
    // A false spec.framing writes 0 where the framing bit goes.
    out.Put(spec.framing ? 1 : 0, 1);
    packet.bytes = out.Take();
    return packet;
}

std::vector<unsigned char> VorbisSetupWithBooks(const std::vector<VorbisBookSpec>& books) {
    VorbisSetupSpec spec;
    spec.books = books;
    for (size_t b = 0; b < books.size(); ++b)
        if (books[b].entries > 0) {
            spec.classBook = static_cast<uint32_t>(b);
            break;
        }
    return WriteVorbisSetup(spec).bytes;
}

std::vector<unsigned char> VorbisIdentHeader(int channels) {
    VorbisBitWriter out;
    out.Put(1, 8);
    for (const char c : std::string_view("vorbis")) out.Put(static_cast<unsigned char>(c), 8);
    out.Put(0, 32);  // version
    out.Put(static_cast<uint64_t>(channels), 8);
    out.Put(44100, 32);
    out.Put(0, 32);  // bit rates: upper, nominal, lower
    out.Put(0, 32);
    out.Put(0, 32);
    out.Put(8, 4);   // short blocks of 256
    out.Put(11, 4);  // long blocks of 2,048
    out.Put(1, 1);   // framing
    return out.Take();
}

std::vector<unsigned char> VorbisCommentHeader() {
    VorbisBitWriter out;
    out.Put(3, 8);
    for (const char c : std::string_view("vorbis")) out.Put(static_cast<unsigned char>(c), 8);
    out.Put(0, 32);  // vendor: empty
    out.Put(0, 32);  // no comments
    out.Put(1, 1);   // framing
    return out.Take();
}

std::vector<unsigned char> TinyOggLinks(int links, const std::vector<unsigned char>& setup, int channels) {
    // libogg takes packets by non-const pointer: copies of its own.
    std::vector<unsigned char> ident = VorbisIdentHeader(channels), comment = VorbisCommentHeader();
    std::vector<unsigned char> setupCopy = setup, audio = {0};
    std::vector<unsigned char> file;
    for (int link = 0; link < links; ++link) {
        ogg_stream_state os;
        // Serials run 1, 2 and so on, so each link is its own logical stream. A links value of 0
        // or less gives an empty file.
        ogg_stream_init(&os, link + 1);
        std::vector<unsigned char>* packets[] = {&ident, &comment, &setupCopy, &audio};
        for (int i = 0; i < 4; ++i) {
            ogg_packet p{};
            p.packet = packets[i]->data();
            p.bytes = static_cast<long>(packets[i]->size());
            // The first packet begins the stream and the fourth ends it. Granule positions stay 0
            // from the p{} initialization.
            p.b_o_s = i == 0 ? 1 : 0;
            p.e_o_s = i == 3 ? 1 : 0;
            p.packetno = i;
            ogg_stream_packetin(&os, &p);
        }
        ogg_page page;
        while (ogg_stream_flush(&os, &page) != 0) AppendPage(file, page);
        ogg_stream_clear(&os);
    }
    return file;
}

namespace {

std::vector<unsigned char> TinyLinkCarrying(int serial, const std::vector<unsigned char>* inside, size_t at) {
    std::vector<unsigned char> ident = VorbisIdentHeader(1), comment = VorbisCommentHeader();
    std::vector<unsigned char> setup = VorbisSetupWithBooks({{16, 1, 0}}), audio = {0};
    // 65,024 bytes make 254 lacing values of 255 plus one of 254. That is 255 segments, the most
    // one page can hold, so the packet fills a page alone.
    std::vector<unsigned char> carried(65024, 0);
    // The bytes of inside are copied from position at, cut at the packet's end. An at past the end
    // copies nothing and leaves the packet zeros.
    if (inside != nullptr && at < carried.size())
        std::copy_n(inside->begin(), std::min(inside->size(), carried.size() - at), carried.begin() + at);
    std::vector<unsigned char> file;
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_page page;
    int64_t packetNo = 0;
    auto put = [&](std::vector<unsigned char>& bytes, int64_t granule, bool last) {
        ogg_packet p{};
        p.packet = bytes.data();
        p.bytes = static_cast<long>(bytes.size());
        p.b_o_s = packetNo == 0 ? 1 : 0;
        p.e_o_s = last ? 1 : 0;
        p.granulepos = granule;
        p.packetno = packetNo++;
        ogg_stream_packetin(&os, &p);
    };
    auto flush = [&] {
        while (ogg_stream_flush(&os, &page) != 0) AppendPage(file, page);
    };
    // The identification header is flushed onto a page of its own, then the comment and setup
    // headers share the next page.
    put(ident, 0, false);
    flush();
    put(comment, 0, false);
    put(setup, 0, false);
    flush();
    if (inside != nullptr) {
        put(carried, 0, false);
        flush();
    }
    constexpr int kAudioPackets = 40;
    // Every audio packet carries granule -1 except the last, which carries 39,936 and ends the
    // stream.
    for (int i = 0; i < kAudioPackets; ++i)
        put(audio, i + 1 == kAudioPackets ? 39936 : -1, i + 1 == kAudioPackets);
    flush();
    ogg_stream_clear(&os);
    return file;
}

}  // namespace

std::vector<unsigned char> TinyOggLink(int serial) {
    return TinyLinkCarrying(serial, nullptr, 0);
}

std::vector<unsigned char> TinyOggLinksWithPacket(const std::vector<unsigned char>& inside, size_t at) {
    std::vector<unsigned char> file = TinyLinkCarrying(1, &inside, at);
    const std::vector<unsigned char> second = TinyLinkCarrying(2, nullptr, 0);
    file.insert(file.end(), second.begin(), second.end());
    return file;
}

std::vector<unsigned char> WithExtraVorbisBook(const std::vector<unsigned char>& ogg,
                                               const VorbisBookSpec& book) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(ogg.size()));
    std::memcpy(buffer, ogg.data(), ogg.size());
    ogg_sync_wrote(&sync, static_cast<long>(ogg.size()));
    ogg_stream_state in, out;
    bool started = false;
    int packets = 0;
    std::vector<unsigned char> file;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!started) {
            ogg_stream_init(&in, ogg_page_serialno(&page));
            ogg_stream_init(&out, ogg_page_serialno(&page));
            started = true;
        }
        ogg_stream_pagein(&in, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&in, &packet) == 1) {
            std::vector<unsigned char> setup;
            // The count runs over the whole file, so only the third packet, the setup header, is
            // rewritten.
            if (++packets == 3) {
                // The count one higher, the new book after the last, and every bit after the books moved
                // behind it: no reference to a book changes.
                const size_t end = CodebooksEnd(packet.packet, static_cast<size_t>(packet.bytes));
                BitReader r(packet.packet, static_cast<size_t>(packet.bytes));
                VorbisBitWriter w;
                w.Put(r.Read(56), 56);
                w.Put(r.Read(8) + 1, 8);
                while (r.Pos() < end) w.Put(r.Read(1), 1);
                // The new book goes straight after the old ones. Every remaining bit follows it,
                // including the zero padding of the last byte.
                WriteVorbisBook(w, book);
                while (r.Pos() < static_cast<size_t>(packet.bytes) * 8) w.Put(r.Read(1), 1);
                setup = w.Take();
                packet.packet = setup.data();
                packet.bytes = static_cast<long>(setup.size());
            }
            ogg_stream_packetin(&out, &packet);
            ogg_page written;
            // The headers end on a page of their own, as encoders write them.
            while ((packets == 3 ? ogg_stream_flush(&out, &written) : ogg_stream_pageout(&out, &written)) !=
                   0)
                AppendPage(file, written);
        }
    }
    // The streams are only set up once a page has been read. The rest of the last page is flushed,
    // then both streams are freed.
    if (started) {
        ogg_page written;
        while (ogg_stream_flush(&out, &written) != 0) AppendPage(file, written);
        ogg_stream_clear(&in);
        ogg_stream_clear(&out);
    }
    ogg_sync_clear(&sync);
    return file;
}

}  // namespace testsupport
