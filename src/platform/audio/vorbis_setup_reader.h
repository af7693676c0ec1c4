#pragma once
// Reads a Vorbis setup header (codebooks, time slots, floors, residues, mappings, modes and the framing
// bit) field by field, in the order and by the rules libvorbis 1.3.7 reads it, and adds up what libvorbis
// builds from it: the codebooks as unpacked and as decode tables, each residue's decode map (one small
// array per value of its class book's partitions), the floors' and the mappings' records. A header read
// to its end here is one libvorbis accepts; one it would refuse, or that ends early, is refused here too,
// so a reader that loses its place never lets a header through.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat {

/// What libvorbis builds from setup headers, summed over the headers read.
struct VorbisSetupCost {
    uint64_t entries = 0;  // codebook entries declared
    uint64_t values = 0;   // entries times dimensions of the books with a value lookup
    uint64_t bytes = 0;    // heap bytes libvorbis allocates for them, unpacked and ready to decode
};

/// Vorbis's ilog: the bits needed to write `v` (0 for 0).
int VorbisIlog(uint64_t v);

/// Reads the setup header `packet` (starting with 0x05 "vorbis") of a stream whose identification header
/// declares `channels` channels. Returns why libvorbis must not read it (a header that breaks the format,
/// ends early or asks for more than the per-header bounds of vorbis_setup_check.h); empty when it may, and
/// then `cost` holds what it builds (the caller adds it to the file's totals) and, when given,
/// `longBlockModes` each mode's block flag (true: the long block), in mode order: what libvorbis needs to
/// tell an audio packet's block size.
std::string ReadVorbisSetup(std::span<const uint8_t> packet, int channels, VorbisSetupCost* cost,
                            std::vector<bool>* longBlockModes = nullptr);

}  // namespace plat
