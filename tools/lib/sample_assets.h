// Small generated sounds for the sample game: sound files made deterministically from their parameters (no
// clock, no outside files). The pictures are painted by sample_art.h.
#pragma once

#include <cstdint>
#include <vector>

#include "sound_file_writer.h"

// A RIFF WAVE file: 16-bit mono PCM at 22,050 Hz, `milliseconds` long, a sine whose frequency glides from
// `startHz` to `endHz` under a linear fade-out; `noise` 0..1 mixes in deterministic noise.
std::vector<uint8_t> MakeToneWav(int milliseconds, double startHz, double endHz, double noise = 0.0);

// The same tone as samples (-1..1, mono, 22,050 Hz).
std::vector<float> MakeToneSamples(int milliseconds, double startHz, double endHz, double noise = 0.0);

// The same tone encoded as `kind` (float or ADPCM WAVE, MP3, AAC...), so the game's effects use the
// encodings games ship. Empty when the encoder is missing.
std::vector<uint8_t> MakeToneFile(SoundFileKind kind, int milliseconds, double startHz, double endHz,
                                  double noise = 0.0);
