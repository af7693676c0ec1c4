// Sound files made by FFmpeg's own encoders and muxers, for the encodings and options the sound file writer
// does not offer (GSM, 64-bit PCM, MP3 without an info frame, Layer II), and how long FFmpeg itself
// decodes a file to be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platformtest {

struct ToneFileSpec {
    const char* encoder;  // FFmpeg encoder name, e.g. "libmp3lame", "libgsm_ms", "pcm_s64le"
    const char* muxer;    // FFmpeg muxer name, e.g. "mp3", "adts", "wav"
    int channels = 1;
    int rate = 44100;
    double seconds = 0.1;
    double hz = 440.0;
    const char* muxerOptions = "";  // "key=value:key=value", e.g. "write_xing=0:id3v2_version=0"
};

/// A tone at half scale in the given encoding and container; empty when this system's FFmpeg lacks the
/// encoder or refuses the layout.
std::vector<uint8_t> EncodeToneFile(const ToneFileSpec& spec);

/// How many 44.1 kHz frames FFmpeg's own demuxer `demuxer` and decoder make of `file`: every decoded frame
/// counted at its own rate, each stretch of one rate rounded on its own.
size_t FfmpegFrames(const std::vector<uint8_t>& file, const char* demuxer);

}  // namespace platformtest
