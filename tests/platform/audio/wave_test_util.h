// What the effect decoder's tests share: WAVE files made byte by byte, a tone in every encoding the sound
// file writer knows, and the frequency and level a decoded tone comes back at.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/audio/wave.h"
#include "platform/audio/worker/decode_worker.h"
#include "sound_file_writer.h"

namespace wavetest {

using Bytes = std::vector<unsigned char>;

inline void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
inline void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
inline void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(tag[i]));
}

// Decodes in a worker of its own whose processor-time budget no decode reaches, so the cut at the budget
// never shortens the sound: what a test checks (a length, a log line, the samples) cannot change with how
// fast the build or the machine is.
inline plat::Wave DecodeUnhurried(const Bytes& b, std::string_view name = {}) {
    constexpr int64_t kHour = int64_t(3600) * 1'000'000;
    static plat::DecodeWorker unhurried(
        plat::DecodeWorker::FindProgram(),
        {.cpuMicros = kHour, .hardCpuMicros = kHour, .stallMicros = kHour, .exchangeMicros = kHour});
    return unhurried.Decode(b.data(), b.size(), name);
}

struct WavFormat {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
};

// A RIFF WAVE file with an extra chunk of odd size before the data (exercises padding).
inline Bytes MakeWav(const WavFormat& s, const Bytes& pcm) {
    Bytes b;
    PutTag(b, "RIFF");
    Put32(b, 0);  // patched below
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, s.tag);
    Put16(b, s.channels);
    Put32(b, s.rate);
    const uint16_t align = static_cast<uint16_t>(s.channels * s.bits / 8);
    Put32(b, s.rate * align);
    Put16(b, align);
    Put16(b, s.bits);
    PutTag(b, "note");
    Put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // 3 bytes + pad
    PutTag(b, "data");
    Put32(b, static_cast<uint32_t>(pcm.size()));
    b.insert(b.end(), pcm.begin(), pcm.end());
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

inline Bytes Pcm16(const std::vector<int16_t>& s) {
    Bytes b;
    for (int16_t v : s) Put16(b, static_cast<uint16_t>(v));
    return b;
}

// Every encoding games ship effects in: a 1 kHz tone at half scale, written by the encoders of the sound
// file writer, must come back as the same tone (frequency and level, not bytes: most of these are lossy).

struct EncodingCase {
    const char* name;
    SoundFileKind kind;
    int channels;
    int rate;
    plat::Wave::Format format;
};

inline const EncodingCase kEncodings[] = {
    {"8-bit PCM", SoundFileKind::WavU8, 1, 22050, plat::Wave::Format::Wav},
    {"16-bit PCM", SoundFileKind::WavS16, 2, 44100, plat::Wave::Format::Wav},
    {"24-bit PCM", SoundFileKind::WavS24, 2, 48000, plat::Wave::Format::Wav},
    {"32-bit PCM", SoundFileKind::WavS32, 2, 44100, plat::Wave::Format::Wav},
    {"float", SoundFileKind::WavFloat, 2, 48000, plat::Wave::Format::Wav},
    {"MS ADPCM", SoundFileKind::WavMsAdpcm, 1, 22050, plat::Wave::Format::Wav},
    {"IMA ADPCM", SoundFileKind::WavImaAdpcm, 2, 44100, plat::Wave::Format::Wav},
    {"mu-law", SoundFileKind::WavMuLaw, 1, 8000, plat::Wave::Format::Wav},
    {"A-law", SoundFileKind::WavALaw, 1, 8000, plat::Wave::Format::Wav},
    {"5.1 channels", SoundFileKind::WavS16, 6, 48000, plat::Wave::Format::Wav},
    {"11025 Hz mono", SoundFileKind::WavS16, 1, 11025, plat::Wave::Format::Wav},
    {"MP3", SoundFileKind::Mp3, 2, 44100, plat::Wave::Format::Mp3},
    {"MP3 with ID3", SoundFileKind::Mp3WithId3, 1, 22050, plat::Wave::Format::Mp3},
    {"AAC in ADTS", SoundFileKind::AacAdts, 2, 44100, plat::Wave::Format::Aac},
    {"AAC in M4A", SoundFileKind::AacM4a, 1, 48000, plat::Wave::Format::Aac},
    {"Ogg Vorbis", SoundFileKind::OggVorbis, 2, 32000, plat::Wave::Format::OggVorbis},
};

inline constexpr double kToneHz = 1000.0;
inline constexpr double kToneSeconds = 0.2;

inline Bytes EncodeTone(const EncodingCase& c) {
    const auto frames = static_cast<size_t>(kToneSeconds * c.rate);
    std::vector<float> s(frames * static_cast<size_t>(c.channels));
    for (size_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < c.channels; ++ch)
            s[i * static_cast<size_t>(c.channels) + static_cast<size_t>(ch)] =
                static_cast<float>(0.5 * std::sin(2 * M_PI * kToneHz * static_cast<double>(i) / c.rate));
    return EncodeSoundFile(c.kind, s, c.channels, c.rate);
}

struct ToneFit {
    double hz = 0;
    double rms = 0;  // of full scale
    size_t frames = 0;
};

// Frequency (zero crossings) and level (RMS) of one side over the tone's steady middle, past any encoder
// delay at the start and the fade at the end.
inline ToneFit FitTone(const plat::Wave& w, int side) {
    const auto s = w.Samples();
    const size_t n = w.Frames();
    size_t first = n, last = 0;
    for (size_t i = 0; i < n; ++i) {
        if (std::abs(static_cast<int>(s[i * 2 + static_cast<size_t>(side)])) > 8000) {
            first = std::min(first, i);
            last = i;
        }
    }
    ToneFit fit;
    if (first >= last) return fit;
    const size_t margin = (last - first) / 10;
    first += margin;
    last -= margin;
    int crossings = 0;
    double sum = 0;
    for (size_t i = first; i < last; ++i) {
        const double a = s[i * 2 + static_cast<size_t>(side)];
        const double b = s[(i + 1) * 2 + static_cast<size_t>(side)];
        if ((a < 0) != (b < 0)) ++crossings;
        sum += a * a;
    }
    fit.frames = last - first;
    fit.hz = crossings / 2.0 / (static_cast<double>(fit.frames) / 44100.0);
    fit.rms = std::sqrt(sum / static_cast<double>(fit.frames)) / 32768.0;
    return fit;
}

}  // namespace wavetest
