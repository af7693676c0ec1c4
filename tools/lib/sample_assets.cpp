/*
 * Synthesises short test sounds at 22050 Hz: a sine sweep from startHz to endHz, mixed with white
 * noise and fading linearly to silence. ToneValues makes the samples. The results come out as
 * floats, as a 16-bit mono WAV built by hand with the little-endian Put helpers, or passed to
 * EncodeSoundFile. The noise seed is fixed, so equal arguments always give identical sound.
 */
#include "sample_assets.h"

#include <cmath>

namespace {

// Writes the low byte first, as the RIFF format needs.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFFu);
    PutU16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

std::vector<double> ToneValues(int milliseconds, double startHz, double endHz, double noise) {
    const uint32_t rate = 22050;
    // Example: 100 ms gives 100 × 22050 / 1000 = 2205 frames. Zero or negative lengths give no
    // frames and an empty result.
    const uint32_t frames = static_cast<uint32_t>(milliseconds > 0 ? milliseconds : 0) * rate / 1000u;
    std::vector<double> out;
    out.reserve(frames);
    double phase = 0.0;
    uint32_t seed = 0x12345678u;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = frames > 1 ? static_cast<double>(i) / (frames - 1) : 0.0;
        // The phase accumulates the momentary frequency, so the sweep stays continuous as the
        // pitch slides.
        phase += 2.0 * 3.141592653589793 * (startHz + (endHz - startHz) * t) / rate;
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed divided by 2^23 fall in [0, 2), so subtracting 1 gives noise
        // in [-1, 1).
        const double white = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
        // The envelope (1 - t) reaches zero on the last frame. With noise between 0 and 1 the
        // sample stays within ±0.6.
        out.push_back(((1.0 - noise) * std::sin(phase) + noise * white) * (1.0 - t) * 0.6);
    }
    return out;
}

}  // namespace

std::vector<float> MakeToneSamples(int milliseconds, double startHz, double endHz, double noise) {
    const std::vector<double> values = ToneValues(milliseconds, startHz, endHz, noise);
    return std::vector<float>(values.begin(), values.end());
}

std::vector<uint8_t> MakeToneWav(int milliseconds, double startHz, double endHz, double noise) {
    const uint32_t rate = 22050;
    const std::vector<double> samples = ToneValues(milliseconds, startHz, endHz, noise);
    const auto frames = static_cast<uint32_t>(samples.size());
    std::vector<uint8_t> out;
    out.reserve(44 + size_t(frames) * 2);
    PutTag(out, "RIFF");
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus two
    // bytes per sample.
    PutU32(out, 36 + frames * 2);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, 1);  // mono
    PutU32(out, rate);
    // Byte rate is rate × 2 and block align is 2, for one 16-bit channel.
    PutU32(out, rate * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, frames * 2);
    for (double v : samples)
        PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
    return out;
}

std::vector<uint8_t> MakeToneFile(SoundFileKind kind, int milliseconds, double startHz, double endHz,
                                  double noise) {
    return EncodeSoundFile(kind, MakeToneSamples(milliseconds, startHz, endHz, noise), 1, 22050);
}
