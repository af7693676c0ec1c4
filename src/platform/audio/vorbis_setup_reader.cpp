#include "platform/audio/vorbis_setup_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/audio/vorbis_setup_check.h"

namespace plat {

namespace {

constexpr size_t kSetupSignatureBytes = 7;  // 0x05 "vorbis"

// The heap cost of one allocation of `n` bytes: the block and the allocator's own header and rounding.
uint64_t HeapBlock(uint64_t n) {
    return n + 16;
}

// What libvorbis allocates per record it unpacks or prepares for decoding (64-bit sizes of its structs,
// rounded up): the per-header setup record with its tables of 256 books and 64 of everything else, a
// codebook as unpacked and as decode table, the floors, a residue's record and look-up, a mapping, a
// mode. Floor 0 also gets a Bark map of up to 4,097 ints per block size when it first decodes.
constexpr uint64_t kSetupRecordBytes = 6144;
constexpr uint64_t kStaticBookBytes = 72;
constexpr uint64_t kDecodeBookBytes = 96;
constexpr uint64_t kFloor0Bytes = 112 + 64 + 16 + 2 * 4 * 4097;
constexpr uint64_t kFloor1Bytes = 1120 + 1344;
constexpr uint64_t kResidueBytes = 2848 + 80;
constexpr uint64_t kMappingBytes = 3208;
constexpr uint64_t kModeBytes = 16;

// The values a lookup of type 1 stores: the largest r with r^dimensions <= entries (0 for no entries).
uint64_t LatticeValues(uint32_t entries, uint32_t dimensions) {
    if (entries == 0 || dimensions == 0) return 0;
    if (dimensions == 1) return entries;
    uint64_t r = 1;
    for (;;) {
        uint64_t power = 1;
        for (uint32_t d = 0; d < dimensions && power <= entries; ++d) power *= r + 1;
        if (power > entries) return r;
        ++r;
    }
}

// Reads a packet's bits, least significant first, as libogg's oggpack_read does: a read of n bits
// succeeds while n bits are left; once one fails, libvorbis's every later read fails too (its framing
// check among them), so the reader stops there.
class SetupBitReader {
public:
    explicit SetupBitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // `count` (0..32) bits; false at the packet's end.
    bool Read(int count, uint32_t* value) {
        if (uint64_t(bytes_.size()) * 8 - pos_ < static_cast<uint64_t>(count)) return false;
        uint32_t v = 0;
        for (int i = 0; i < count; ++i, ++pos_)
            v |= uint32_t((bytes_[static_cast<size_t>(pos_ >> 3)] >> (pos_ & 7)) & 1u) << i;
        *value = v;
        return true;
    }
    bool Skip(uint64_t count) {
        if (uint64_t(bytes_.size()) * 8 - pos_ < count) return false;
        pos_ += count;
        return true;
    }
    // Whole bytes after the one being read (libvorbis's storage minus oggpack_bytes): what it compares a
    // codebook's lengths and values against before it allocates for them.
    uint64_t WholeBytesLeft() const { return uint64_t(bytes_.size()) - (pos_ + 7) / 8; }

private:
    std::span<const uint8_t> bytes_;
    uint64_t pos_ = 0;
};

// A codebook as later sections refer to it.
struct SetupBook {
    uint32_t entries = 0;
    uint32_t dimensions = 0;
    uint32_t lookup = 0;
};

class SetupHeaderReader {
public:
    SetupHeaderReader(std::span<const uint8_t> body, int channels) : bits_(body), channels_(channels) {}

    // Empty when the whole header reads as libvorbis reads it; then cost_ holds what it builds.
    std::string Read() {
        if (!Codebooks() || !TimeSlots() || !Floors() || !Residues() || !Mappings() || !Modes()) return why_;
        uint32_t framing = 0;
        if (!Get(1, &framing, "the framing bit")) return why_;
        if (framing != 1) return "the framing bit is not set";
        cost_.bytes += kSetupRecordBytes;
        return {};
    }
    const VorbisSetupCost& Cost() const { return cost_; }
    const std::vector<bool>& LongBlockModes() const { return longBlockModes_; }

private:
    bool Get(int count, uint32_t* value, std::string_view where) {
        if (bits_.Read(count, value)) return true;
        return Fail("the header ends inside " + std::string(where));
    }
    bool Fail(std::string why) {
        why_ = std::move(why);
        return false;
    }
    // Reads a count written as `bits` bits minus one (1 .. 2^bits).
    bool GetCount(int bits, uint32_t* count, std::string_view where) {
        if (!Get(bits, count, where)) return false;
        ++*count;
        return true;
    }
    // A book index read from the header: it must name one of the header's books.
    bool BookExists(uint32_t book, const std::string& user) {
        if (book < books_.size()) return true;
        return Fail(user + " names codebook " + std::to_string(book) + " of " +
                    std::to_string(books_.size()));
    }

    bool Codebooks() {
        uint32_t count = 0;
        if (!GetCount(8, &count, "the codebook count")) return false;
        for (uint32_t b = 0; b < count; ++b)
            if (!Codebook(b)) return false;
        return true;
    }

    bool Codebook(uint32_t index) {
        const std::string book = "codebook " + std::to_string(index);
        uint32_t sync = 0, dimensions = 0, entries = 0, ordered = 0;
        if (!Get(24, &sync, book)) return false;
        if (sync != 0x564342) return Fail(book + " does not start with the codebook pattern");
        if (!Get(16, &dimensions, book) || !Get(24, &entries, book)) return false;
        if (entries > kMaxVorbisBookEntries)
            return Fail(book + " declares " + std::to_string(entries) + " entries (at most " +
                        std::to_string(kMaxVorbisBookEntries) + " are played)");
        if (dimensions == 0) return Fail(book + " has no dimensions");
        if (VorbisIlog(dimensions) + VorbisIlog(entries) > 24)
            return Fail(book + " has more dimensions times entries than the format allows");
        cost_.entries += entries;
        if (cost_.entries > kMaxVorbisSetupEntries)
            return Fail("the codebooks declare more than " + std::to_string(kMaxVorbisSetupEntries) +
                        " entries");
        if (!Get(1, &ordered, book)) return false;

        uint64_t used = entries;  // entries with a code word
        if (ordered == 0) {
            uint32_t sparse = 0;
            if (!Get(1, &sparse, book)) return false;
            // libvorbis asks for the least the lengths take before it allocates for them.
            if ((uint64_t(entries) * (sparse != 0 ? 1 : 5) + 7) / 8 > bits_.WholeBytesLeft())
                return Fail("the header ends inside " + book + "'s code lengths");
            used = 0;
            for (uint32_t e = 0; e < entries; ++e) {
                uint32_t present = 1, length = 0;
                if (sparse != 0 && !Get(1, &present, book)) return false;
                if (present == 0) continue;
                if (!Get(5, &length, book)) return false;
                ++used;
            }
        } else {
            uint32_t length = 0;
            if (!GetCount(5, &length, book)) return false;
            for (uint32_t entry = 0; entry < entries; ++length) {
                uint32_t run = 0;
                if (!Get(VorbisIlog(entries - entry), &run, book)) return false;
                // A run longer than there are codes of its length, or lengths past 32, break the code.
                if (length > 32 || run > entries - entry || (run > 0 && ((run - 1) >> (length - 1)) > 1))
                    return Fail(book + "'s code lengths do not form a code");
                entry += run;
            }
        }

        uint32_t lookup = 0;
        if (!Get(4, &lookup, book)) return false;
        uint64_t stored = 0;  // quantized values in the header
        if (lookup > 2) return Fail(book + " has value lookup type " + std::to_string(lookup));
        if (lookup != 0) {
            uint32_t minimum = 0, delta = 0, valueBits = 0, sequence = 0;
            if (!Get(32, &minimum, book) || !Get(32, &delta, book) || !GetCount(4, &valueBits, book) ||
                !Get(1, &sequence, book))
                return false;
            // libvorbis unpacks every used entry's vector: entries times dimensions floats at most.
            cost_.values += uint64_t(entries) * dimensions;
            if (cost_.values > kMaxVorbisSetupValues)
                return Fail("the codebooks' lookups unpack more than " +
                            std::to_string(kMaxVorbisSetupValues) + " values");
            stored = lookup == 1 ? LatticeValues(entries, dimensions) : uint64_t(entries) * dimensions;
            if ((stored * valueBits + 7) / 8 > bits_.WholeBytesLeft() || !bits_.Skip(stored * valueBits))
                return Fail("the header ends inside " + book + "'s values");
        }
        books_.push_back({entries, dimensions, lookup});

        // As unpacked: its record, a length a byte per entry, the stored values as longs. Ready to decode
        // (built while the unpacked book still exists): a code word, an index and a length per used entry,
        // the code words once more while they are sorted, a first-stage table of up to 256 words, and the
        // used entries' vectors as floats.
        uint64_t bytes = HeapBlock(kStaticBookBytes) + HeapBlock(entries) + kDecodeBookBytes;
        if (lookup != 0) bytes += HeapBlock(stored * 8);
        if (used > 0) {
            bytes += 3 * HeapBlock(4 * used) + HeapBlock(used) + HeapBlock(4 * 256);
            if (lookup != 0) bytes += HeapBlock(4 * used * dimensions);
        }
        cost_.bytes += bytes;
        return true;
    }

    bool TimeSlots() {
        uint32_t count = 0;
        if (!GetCount(6, &count, "the time slots")) return false;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t type = 0;
            if (!Get(16, &type, "the time slots")) return false;
            if (type != 0)
                return Fail("time slot " + std::to_string(i) + " has type " + std::to_string(type));
        }
        return true;
    }

    bool Floors() {
        if (!GetCount(6, &floors_, "the floor count")) return false;
        for (uint32_t i = 0; i < floors_; ++i) {
            const std::string floor = "floor " + std::to_string(i);
            uint32_t type = 0;
            if (!Get(16, &type, floor)) return false;
            if (type == 0) {
                if (!Floor0(floor)) return false;
            } else if (type == 1) {
                if (!Floor1(floor)) return false;
            } else {
                return Fail(floor + " has type " + std::to_string(type));
            }
        }
        return true;
    }

    bool Floor0(const std::string& floor) {
        uint32_t order = 0, rate = 0, barkMap = 0, ampBits = 0, ampDb = 0, books = 0;
        if (!Get(8, &order, floor) || !Get(16, &rate, floor) || !Get(16, &barkMap, floor) ||
            !Get(6, &ampBits, floor) || !Get(8, &ampDb, floor) || !GetCount(4, &books, floor))
            return false;
        if (order < 1 || rate < 1 || barkMap < 1) return Fail(floor + " has an order, rate or Bark map of 0");
        for (uint32_t j = 0; j < books; ++j) {
            uint32_t book = 0;
            if (!Get(8, &book, floor) || !BookExists(book, floor)) return false;
            if (books_[book].lookup == 0)
                return Fail(floor + " uses codebook " + std::to_string(book) + ", which has no values");
        }
        cost_.bytes += kFloor0Bytes;
        return true;
    }

    bool Floor1(const std::string& floor) {
        uint32_t partitions = 0;
        if (!Get(5, &partitions, floor)) return false;
        uint32_t partitionClass[31] = {};
        int maxClass = -1;
        for (uint32_t j = 0; j < partitions; ++j) {
            if (!Get(4, &partitionClass[j], floor)) return false;
            maxClass = std::max(maxClass, static_cast<int>(partitionClass[j]));
        }
        uint32_t classDimensions[16] = {};
        for (int c = 0; c <= maxClass; ++c) {
            uint32_t subclassBits = 0, book = 0;
            if (!GetCount(3, &classDimensions[c], floor) || !Get(2, &subclassBits, floor)) return false;
            if (subclassBits != 0 && (!Get(8, &book, floor) || !BookExists(book, floor))) return false;
            for (uint32_t k = 0; k < (1u << subclassBits); ++k) {
                uint32_t subBook = 0;  // written plus one; 0 for none
                if (!Get(8, &subBook, floor)) return false;
                if (subBook > 0 && !BookExists(subBook - 1, floor)) return false;
            }
        }
        uint32_t multiplier = 0, rangeBits = 0;
        if (!Get(2, &multiplier, floor) || !Get(4, &rangeBits, floor)) return false;
        std::vector<uint32_t> posts = {0, 1u << rangeBits};
        for (uint32_t j = 0; j < partitions; ++j) {
            const uint32_t count = classDimensions[partitionClass[j]];
            if (posts.size() - 2 + count > 63) return Fail(floor + " has more than 63 points");
            for (uint32_t k = 0; k < count; ++k) {
                uint32_t x = 0;
                if (!Get(static_cast<int>(rangeBits), &x, floor)) return false;
                posts.push_back(x);
            }
        }
        std::sort(posts.begin(), posts.end());
        if (std::adjacent_find(posts.begin(), posts.end()) != posts.end())
            return Fail(floor + " has two points at one place");
        cost_.bytes += kFloor1Bytes;
        return true;
    }

    bool Residues() {
        if (!GetCount(6, &residues_, "the residue count")) return false;
        for (uint32_t i = 0; i < residues_; ++i) {
            const std::string residue = "residue " + std::to_string(i);
            uint32_t type = 0, begin = 0, end = 0, grouping = 0, partitions = 0, classBook = 0;
            if (!Get(16, &type, residue)) return false;
            if (type > 2) return Fail(residue + " has type " + std::to_string(type));
            if (!Get(24, &begin, residue) || !Get(24, &end, residue) || !GetCount(24, &grouping, residue) ||
                !GetCount(6, &partitions, residue) || !Get(8, &classBook, residue))
                return false;
            uint32_t stages[64] = {};
            uint32_t books = 0;
            for (uint32_t j = 0; j < partitions; ++j) {
                uint32_t low = 0, more = 0, high = 0;
                if (!Get(3, &low, residue) || !Get(1, &more, residue)) return false;
                if (more != 0 && !Get(5, &high, residue)) return false;
                const uint32_t cascade = low | high << 3;
                stages[j] = static_cast<uint32_t>(VorbisIlog(cascade));
                for (uint32_t c = cascade; c != 0; c >>= 1) books += c & 1u;
            }
            std::vector<uint32_t> bookList(books);
            for (uint32_t& book : bookList)
                if (!Get(8, &book, residue)) return false;
            if (!BookExists(classBook, residue)) return false;
            for (const uint32_t book : bookList) {
                if (!BookExists(book, residue)) return false;
                if (books_[book].lookup == 0)
                    return Fail(residue + " uses codebook " + std::to_string(book) + ", which has no values");
            }
            // The class book decodes partitions^dimensions class words; libvorbis refuses a book with fewer
            // entries, and builds one array of `dimensions` ints per word: the residue's decode map.
            const SetupBook& classes = books_[classBook];
            uint64_t words = 1;
            for (uint32_t d = 0; d < classes.dimensions; ++d) {
                words *= partitions;
                if (words > classes.entries)
                    return Fail(residue + "'s classes need more words than codebook " +
                                std::to_string(classBook) + " has");
            }
            uint64_t bytes = HeapBlock(kResidueBytes) + HeapBlock(8 * uint64_t(partitions));
            for (uint32_t j = 0; j < partitions; ++j)
                if (stages[j] != 0) bytes += HeapBlock(8 * uint64_t(stages[j]));
            bytes += HeapBlock(8 * words) + words * HeapBlock(4 * uint64_t(classes.dimensions));
            cost_.bytes += bytes;
        }
        return true;
    }

    bool Mappings() {
        if (!GetCount(6, &mappings_, "the mapping count")) return false;
        for (uint32_t i = 0; i < mappings_; ++i) {
            const std::string mapping = "mapping " + std::to_string(i);
            uint32_t type = 0, flag = 0, submaps = 1;
            if (!Get(16, &type, mapping)) return false;
            if (type != 0) return Fail(mapping + " has type " + std::to_string(type));
            if (channels_ <= 0) return Fail(mapping + " belongs to a stream of no channels");
            const uint32_t channels = static_cast<uint32_t>(channels_);
            if (!Get(1, &flag, mapping)) return false;
            if (flag != 0 && !GetCount(4, &submaps, mapping)) return false;
            if (!Get(1, &flag, mapping)) return false;
            if (flag != 0) {
                uint32_t steps = 0;
                if (!GetCount(8, &steps, mapping)) return false;
                const int channelBits = VorbisIlog(channels - 1);
                for (uint32_t s = 0; s < steps; ++s) {
                    uint32_t magnitude = 0, angle = 0;
                    if (!Get(channelBits, &magnitude, mapping) || !Get(channelBits, &angle, mapping))
                        return false;
                    if (magnitude == angle || magnitude >= channels || angle >= channels)
                        return Fail(mapping + " couples channels " + std::to_string(magnitude) + " and " +
                                    std::to_string(angle) + " of " + std::to_string(channels));
                }
            }
            uint32_t reserved = 0;
            if (!Get(2, &reserved, mapping)) return false;
            if (reserved != 0) return Fail(mapping + " sets its reserved bits");
            if (submaps > 1) {
                for (uint32_t c = 0; c < channels; ++c) {
                    uint32_t mux = 0;
                    if (!Get(4, &mux, mapping)) return false;
                    if (mux >= submaps)
                        return Fail(mapping + " puts a channel in submap " + std::to_string(mux) + " of " +
                                    std::to_string(submaps));
                }
            }
            for (uint32_t s = 0; s < submaps; ++s) {
                uint32_t unused = 0, floor = 0, residue = 0;
                if (!Get(8, &unused, mapping) || !Get(8, &floor, mapping)) return false;
                if (floor >= floors_)
                    return Fail(mapping + " names floor " + std::to_string(floor) + " of " +
                                std::to_string(floors_));
                if (!Get(8, &residue, mapping)) return false;
                if (residue >= residues_)
                    return Fail(mapping + " names residue " + std::to_string(residue) + " of " +
                                std::to_string(residues_));
            }
            cost_.bytes += HeapBlock(kMappingBytes);
        }
        return true;
    }

    bool Modes() {
        uint32_t count = 0;
        if (!GetCount(6, &count, "the mode count")) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const std::string mode = "mode " + std::to_string(i);
            uint32_t blockFlag = 0, window = 0, transform = 0, mapping = 0;
            if (!Get(1, &blockFlag, mode) || !Get(16, &window, mode) || !Get(16, &transform, mode) ||
                !Get(8, &mapping, mode))
                return false;
            if (window != 0 || transform != 0)
                return Fail(mode + " has a window or transform type other than 0");
            if (mapping >= mappings_)
                return Fail(mode + " names mapping " + std::to_string(mapping) + " of " +
                            std::to_string(mappings_));
            cost_.bytes += HeapBlock(kModeBytes);
            longBlockModes_.push_back(blockFlag != 0);
        }
        return true;
    }

    SetupBitReader bits_;
    int channels_;
    std::vector<SetupBook> books_;
    uint32_t floors_ = 0;
    uint32_t residues_ = 0;
    uint32_t mappings_ = 0;
    VorbisSetupCost cost_;
    std::vector<bool> longBlockModes_;
    std::string why_;
};

}  // namespace

int VorbisIlog(uint64_t v) {
    int bits = 0;
    for (; v != 0; v >>= 1) ++bits;
    return bits;
}

std::string ReadVorbisSetup(std::span<const uint8_t> packet, int channels, VorbisSetupCost* cost,
                            std::vector<bool>* longBlockModes) {
    if (packet.size() < kSetupSignatureBytes || packet[0] != 5 ||
        std::memcmp(packet.data() + 1, "vorbis", kSetupSignatureBytes - 1) != 0)
        return "not a Vorbis setup header";
    SetupHeaderReader reader(packet.subspan(kSetupSignatureBytes), channels);
    std::string why = reader.Read();
    if (why.empty()) {
        *cost = reader.Cost();
        if (longBlockModes != nullptr) *longBlockModes = reader.LongBlockModes();
    }
    return why;
}

}  // namespace plat
