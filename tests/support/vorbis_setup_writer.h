#pragma once
// Writes Vorbis setup-header codebooks bit by bit, as a hostile or damaged file might carry them: for the
// tests of the setup-header check and of the decoders that run it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace testsupport {

// Bits packed least significant first, as Vorbis packs them.
class VorbisBitWriter {
public:
    void Put(uint64_t value, int bits);
    /// Finishes the last byte with zero bits and hands the bytes over.
    std::vector<unsigned char> Take();
    /// Bits written so far.
    size_t Bits() const { return bytes_.empty() ? 0 : (bytes_.size() - 1) * 8 + static_cast<size_t>(used_); }

private:
    std::vector<unsigned char> bytes_;
    int used_ = 8;  // bits used of the last byte
};

struct VorbisBookSpec {
    uint32_t entries = 3;  // 3 .. 2^24 - 1: a full Huffman tree of this many codes, written in run form
    uint32_t dimensions = 1;
    uint32_t lookup = 0;  // 0 none, 1 a lattice (its few values written too)
};

/// Writes one codebook that libvorbis accepts (a full code tree, lengths written as runs: a few bytes for any
/// number of entries).
void WriteVorbisBook(VorbisBitWriter& out, const VorbisBookSpec& book);

/// A whole setup header: the codebooks, then each later section either as `write` gives it or, when that is
/// empty, the smallest a decoder accepts: one time slot, one floor of type 1 with no partitions, one
/// residue of type 0 classed by `classBook` with no second-stage books, one mapping onto them and one mode.
struct VorbisSetupSpec {
    using Section = std::function<void(VorbisBitWriter&)>;
    // One book, made without an initializer list: GCC at -O1 takes the list's temporary for unset in some
    // unity batches.
    std::vector<VorbisBookSpec> books = std::vector<VorbisBookSpec>(1, VorbisBookSpec{16, 1, 0});
    Section rawBooks;  // when given, writes the book count and the books instead of `books`
    uint32_t classBook = 0;
    Section times, floors, residues, mappings, modes;
    bool framing = true;
};

/// The header's bytes and the bit where each section starts: codebooks, time slots, floors, residues,
/// mappings, modes, framing bit.
struct VorbisSetupPacket {
    std::vector<unsigned char> bytes;
    std::vector<size_t> sectionBits;
};
VorbisSetupPacket WriteVorbisSetup(const VorbisSetupSpec& spec);

/// A setup header of `books` whose other sections are the smallest a decoder accepts, classed by the first
/// book with entries.
std::vector<unsigned char> VorbisSetupWithBooks(const std::vector<VorbisBookSpec>& books);

/// The identification header of a 44.1 kHz stream of `channels` channels (blocks of 256 and 2,048), and an
/// empty comment header: with a setup header, what libvorbis needs to read a stream's headers.
std::vector<unsigned char> VorbisIdentHeader(int channels);
std::vector<unsigned char> VorbisCommentHeader();

/// A chained Ogg file of `links` tiny links, each a stream of its own serial number: the three headers
/// (`setup` with the two above, for `channels` channels) and one audio packet of one byte, on two pages.
std::vector<unsigned char> TinyOggLinks(int links, const std::vector<unsigned char>& setup, int channels = 1);

/// Two tiny links (serials 1 and 2, each its headers and 40 one-byte audio packets ending at sample 39,936)
/// where the first carries, on a page of its own before its last, a packet of 65,024 bytes holding `inside`
/// from byte `at` (cut at the packet's end, the rest zeros). With `inside` a whole third link, read front to
/// back the file is two links; libvorbisfile's seeking open lands inside that page, syncs onto the third
/// link and never returns.
std::vector<unsigned char> TinyOggLinksWithPacket(const std::vector<unsigned char>& inside,
                                                  size_t at = 40000);
/// One tiny link as above, of serial `serial`.
std::vector<unsigned char> TinyOggLink(int serial);

/// `ogg` (a whole Ogg Vorbis file of one stream, as an encoder wrote it) with `book` added after its setup
/// header's codebooks, used by nothing, and the pages written again. libvorbis builds every book, used or
/// not, before it decodes a packet.
std::vector<unsigned char> WithExtraVorbisBook(const std::vector<unsigned char>& ogg,
                                               const VorbisBookSpec& book);

}  // namespace testsupport
