// Small generated sounds for the sample game: WAV files made deterministically from their parameters (no
// clock, no outside files). The pictures are painted by sample_art.h.
#pragma once

#include <cstdint>
#include <vector>

// A RIFF WAVE file: 16-bit mono PCM at 22,050 Hz, `milliseconds` long, a sine whose frequency glides from
// `startHz` to `endHz` under a linear fade-out; `noise` 0..1 mixes in deterministic noise.
std::vector<uint8_t> MakeToneWav(int milliseconds, double startHz, double endHz, double noise = 0.0);
