#pragma once
// Builds small Ogg Vorbis files in memory for tests (libvorbisenc), with optional user comments such as
// "LOOPSTART=44100".

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testsupport {

struct OggEncodeOptions {
    int channels = 2;
    long rate = 44100;
    float quality = 0.5f;               // VBR quality, -0.1 .. 1.0
    std::vector<std::string> comments;  // each "TAG=value"
    int serial = 12345;                 // the stream's serial number: parts of a chained file differ
};

/// Encodes interleaved float samples (-1..1, `channels` per frame) into a complete Ogg Vorbis file.
std::vector<unsigned char> EncodeOggVorbis(std::span<const float> interleaved,
                                           const OggEncodeOptions& options);

/// A sine of `frequency` Hz, `frames` frames, the same on every channel, amplitude 0..1.
std::vector<float> SineSamples(size_t frames, int channels, long rate, double frequency,
                               double amplitude = 0.5);

/// Convenience: a sine encoded with the given options (channels and rate taken from them).
std::vector<unsigned char> EncodeSineOgg(size_t frames, double frequency, const OggEncodeOptions& options);

/// The packets of a file of one logical stream at a time (a stream beginning again starts its packets
/// anew), in order, as libogg reads them.
std::vector<std::vector<unsigned char>> OggPackets(std::span<const unsigned char> ogg);

/// One Ogg page of stream `serial`, its checksum right: `packets` whole, but for the last when `lastEnds` is
/// false (its first 255 bytes then go on this page, and `carried` takes the rest); `flags` as the page
/// header has them (1: continues a packet, 2: begins its stream, 4: ends it).
std::vector<unsigned char> OggPage(uint32_t serial, uint32_t sequence, uint8_t flags, int64_t granule,
                                   const std::vector<std::vector<unsigned char>>& packets,
                                   bool lastEnds = true, std::vector<unsigned char>* carried = nullptr);

/// `bytes` of junk that repeats "OggS" ff ff ff: a capture pattern every 7 bytes, each claiming a page of
/// some 41 KB (255 segments of the pattern's bytes) whose checksum fails.
std::vector<unsigned char> OggCaptureBait(size_t bytes);

}  // namespace testsupport
