// The sample game's bitmap fonts: the 96 characters 0x20..0x7F rendered at build time through FreeType
// from the system's DejaVu Sans Mono Bold (found by fontconfig, as the platform finds its fonts) into a
// sheet of equal cells, one sprite pattern per character.
#pragma once

#include <cstdint>
#include <string_view>

#include "sample_canvas.h"

class KT_SPRITE;

struct SampleGlyphSheet {
    static constexpr int kColumns = 16;
    static constexpr int kCharacters = 96;  // 0x20..0x7F
    SampleCanvas Canvas{1, 1};
    int CellW = 0, CellH = 0;
    bool FromFont = false;  // false when no font file could be opened: the cells stay empty
};

// Each glyph coloured from `top` to `bottom` down its cell, with a one-pixel `outline` (alpha 0: none) so
// it reads over any background.
SampleGlyphSheet MakeGlyphSheet(int pixelSize, uint32_t top, uint32_t bottom, uint32_t outline);

// Appends the 96 glyph patterns of `sheet` (bank `bank`, centre point in the middle of each cell) to
// `sprite`: the font's STARTPTN 1 then maps the character c to pattern c - 0x1F.
void AddGlyphPatterns(KT_SPRITE& sprite, const SampleGlyphSheet& sheet, int32_t bank);

// Paints `text` onto `canvas` with its left end at x (its centre when `centred`) and its cell top at y.
void DrawSampleText(SampleCanvas& canvas, std::string_view text, float x, float y, int pixelSize,
                    uint32_t top, uint32_t bottom, uint32_t outline, bool centred);
