#include "support/vorbis_setup_writer.h"

#include <ogg/ogg.h>

#include <cstring>
#include <string_view>

namespace testsupport {

namespace {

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
        if (r.Read(1) == 0) {
            const bool sparse = r.Read(1) != 0;
            for (uint64_t e = 0; e < entries; ++e)
                if (!sparse || r.Read(1) != 0) r.Read(5);
        } else {
            r.Read(5);
            for (uint64_t e = 0; e < entries;) e += r.Read(BitsOf(entries - e));
        }
        const uint64_t lookup = r.Read(4);
        if (lookup == 0) continue;
        r.Read(64);
        const int valueBits = static_cast<int>(r.Read(4)) + 1;
        r.Read(1);
        uint64_t values = entries * dimensions;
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
        if (used_ == 8) {
            bytes_.push_back(0);
            used_ = 0;
        }
        bytes_.back() = static_cast<unsigned char>(bytes_.back() | (((value >> i) & 1u) << used_));
        ++used_;
    }
}

std::vector<unsigned char> VorbisBitWriter::Take() {
    used_ = 8;
    return std::move(bytes_);
}

void WriteVorbisBook(VorbisBitWriter& out, const VorbisBookSpec& book) {
    // A full tree: `shorter` codes one bit shorter than the rest, 2 * shorter + longer = 2^length.
    const uint32_t n = book.entries;
    const int length = BitsOf(n - 1);
    const uint64_t shorter = (uint64_t(1) << length) - n;
    out.Put(0x564342, 24);
    out.Put(book.dimensions, 16);
    out.Put(n, 24);
    out.Put(1, 1);                     // ordered: lengths as runs
    out.Put(uint64_t(length - 2), 5);  // the first run's length, minus one
    out.Put(shorter, BitsOf(n));
    out.Put(n - shorter, BitsOf(n - shorter));
    out.Put(book.lookup, 4);
    if (book.lookup == 0) return;
    out.Put(0, 32);  // minimum
    out.Put(0, 32);  // delta
    out.Put(0, 4);   // one bit a value
    out.Put(0, 1);   // not cumulative
    // The lattice: the largest r with r^dimensions <= entries, r values.
    uint64_t r = 1;
    for (;;) {
        uint64_t power = 1;
        for (uint32_t d = 0; d < book.dimensions && power <= n; ++d) power *= r + 1;
        if (power > n) break;
        ++r;
    }
    out.Put(0, static_cast<int>(r));
}

std::vector<unsigned char> VorbisSetupWithBooks(const std::vector<VorbisBookSpec>& books) {
    VorbisBitWriter out;
    out.Put(5, 8);
    for (const char c : std::string_view("vorbis")) out.Put(static_cast<unsigned char>(c), 8);
    out.Put(books.size() - 1, 8);
    for (const VorbisBookSpec& b : books) WriteVorbisBook(out, b);
    return out.Take();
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
            if (++packets == 3) {
                // The count one higher, the new book after the last, and every bit after the books moved
                // behind it: no reference to a book changes.
                const size_t end = CodebooksEnd(packet.packet, static_cast<size_t>(packet.bytes));
                BitReader r(packet.packet, static_cast<size_t>(packet.bytes));
                VorbisBitWriter w;
                w.Put(r.Read(56), 56);
                w.Put(r.Read(8) + 1, 8);
                while (r.Pos() < end) w.Put(r.Read(1), 1);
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
