// Small generated assets for the sample game: PNG images and WAV sounds, made deterministically from their
// parameters (no clock, no outside files).
#pragma once

#include <cstdint>
#include <vector>

// A PNG of w x h pixels: a frame of `frame` colour around `fill` with a diagonal stripe, so cut patterns can
// be told apart. Colours are packed RGBA with red in the low byte.
std::vector<uint8_t> MakeFramedPng(int w, int h, uint32_t fill, uint32_t frame);

// A PNG of `cols` x `rows` cells of cell x cell pixels on `background`; each cell holds a filled circle of
// `ink` (a sheet of bullets or glyph stand-ins). Used with background magenta to show the colour key.
std::vector<uint8_t> MakeCellSheetPng(int cols, int rows, int cell, uint32_t background, uint32_t ink);

// A splash image: a vertical gradient with a frame.
std::vector<uint8_t> MakeSplashPng(int w, int h);

// A RIFF WAVE file: 16-bit mono PCM at 22,050 Hz, `milliseconds` long, a sine whose frequency glides from
// `startHz` to `endHz` under a linear fade-out; `noise` 0..1 mixes in deterministic noise.
std::vector<uint8_t> MakeToneWav(int milliseconds, double startHz, double endHz, double noise = 0.0);
