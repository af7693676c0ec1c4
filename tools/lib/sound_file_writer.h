#pragma once
// Writes sound files in memory from samples, in the encodings games ship their effects in, through FFmpeg's
// encoders. The sample game encodes its effects with it at build time, and the decoder's tests make their
// fixtures with it; the player never encodes, so it lives with the tools (its own library,
// tess_sound_writer, which the platform's tests link without the rest of the tools).

#include <cstdint>
#include <span>
#include <vector>

enum class SoundFileKind {
    WavU8,        // WAVE, 8-bit PCM
    WavS16,       // WAVE, 16-bit PCM
    WavS24,       // WAVE, 24-bit PCM
    WavS32,       // WAVE, 32-bit PCM
    WavFloat,     // WAVE, 32-bit IEEE float
    WavMsAdpcm,   // WAVE, Microsoft ADPCM
    WavImaAdpcm,  // WAVE, IMA ADPCM
    WavMuLaw,     // WAVE, G.711 mu-law
    WavALaw,      // WAVE, G.711 A-law
    Mp3,          // MP3, no tag
    Mp3WithId3,   // MP3 after an ID3v2 tag
    AacAdts,      // AAC-LC in ADTS frames (.aac)
    AacM4a,       // AAC-LC in an MP4 file (.m4a)
    OggVorbis,    // Vorbis in Ogg
};

/// The file of `samples` (interleaved, -1..1, `channels` 1..8 at `rate` Hz) in `kind`. Empty (with a log
/// line) when the encoder is not available or fails.
std::vector<uint8_t> EncodeSoundFile(SoundFileKind kind, std::span<const float> samples, int channels,
                                     int rate);
