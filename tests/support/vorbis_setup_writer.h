#pragma once
// Writes Vorbis setup-header codebooks bit by bit, as a hostile or damaged file might carry them: for the
// tests of the setup-header check and of the decoders that run it.

#include <cstdint>
#include <vector>

namespace testsupport {

// Bits packed least significant first, as Vorbis packs them.
class VorbisBitWriter {
public:
    void Put(uint64_t value, int bits);
    /// Finishes the last byte with zero bits and hands the bytes over.
    std::vector<unsigned char> Take();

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

/// A setup packet holding only `books` (no floors, residues or modes follow): enough for a check that
/// reads the codebooks, not a header libvorbis would accept.
std::vector<unsigned char> VorbisSetupWithBooks(const std::vector<VorbisBookSpec>& books);

/// `ogg` (a whole Ogg Vorbis file of one stream, as an encoder wrote it) with `book` added after its setup
/// header's codebooks, used by nothing, and the pages written again. libvorbis builds every book, used or
/// not, before it decodes a packet.
std::vector<unsigned char> WithExtraVorbisBook(const std::vector<unsigned char>& ogg,
                                               const VorbisBookSpec& book);

}  // namespace testsupport
