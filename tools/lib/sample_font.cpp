/*
 * Renders the 96 characters from 0x20 upward into a sheet of equal cells, and paints single
 * strings onto a canvas, each glyph shaded from a top colour to a bottom colour with an optional
 * one-pixel outline. OpenFace looks up a font with a fallback family, Advance fixes the cell width
 * from the font, and PaintGlyph blends one glyph's coverage into a canvas. MakeGlyphSheet places
 * character 0x20 + i in column i % kColumns and row i / kColumns, and AddGlyphPatterns cuts the
 * sheet with that same arithmetic, so both must use the same sheet. Every call opens a face of its
 * own.
 */
#include "sample_font.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/render/font_face.h"
#include "project/kt_sprite.h"

namespace {

// The face is returned even when no file was found or it failed to open, so every caller checks
// IsOpen before using its metrics.
std::unique_ptr<plat::FontFace> OpenFace(int pixelSize) {
    plat::FontFile file = plat::FindFontFile("DejaVu Sans Mono", true);
    if (file.IsEmpty()) file = plat::FindFontFile("monospace", true);
    auto face = std::make_unique<plat::FontFace>(file, pixelSize, true);
    if (!face->IsOpen())
        std::fprintf(stderr, "sample game: no font found for the bitmap fonts; the glyph cells stay empty\n");
    return face;
}

// Paints one character with its pen at (penX, baseline).
void PaintGlyph(SampleCanvas& canvas, const plat::FontFace& face, char32_t c, int penX, int baseline,
                int cellTop, int cellH, uint32_t top, uint32_t bottom) {
    plat::RasterGlyph glyph;
    if (!face.Render(face.GlyphIndex(c), glyph)) return;
    for (int y = 0; y < glyph.height; ++y) {
        // Bitmap row y lands at baseline - glyph.top + y; with baseline 20 and top 14 the first
        // row is at 6.
        const int py = baseline - glyph.top + y;
        // The gradient fraction is measured against the whole cell, not the glyph, so every glyph
        // shares one gradient; with cellTop 0 and cellH 18, row 17 gets the bottom colour, and
        // cellH 1 avoids a division by zero.
        const uint32_t colour = MixRgba(
            top, bottom, cellH > 1 ? static_cast<float>(py - cellTop) / static_cast<float>(cellH - 1) : 0);
        for (int x = 0; x < glyph.width; ++x) {
            const uint8_t cover = glyph.coverage[static_cast<size_t>(y) * glyph.width + x];
            // Zero coverage is skipped, and other coverage becomes a 0..1 blend weight.
            if (cover != 0) canvas.Blend(penX + glyph.left + x, py, colour, cover / 255.0f);
        }
    }
}

// The advance of 'M' serves as the fixed cell width; without a face, pixelSize 16 gives 16 * 6 /
// 10 = 9, never below 1.
int Advance(const plat::FontFace& face, int pixelSize) {
    plat::RasterGlyph m;
    if (face.IsOpen() && face.Render(face.GlyphIndex(U'M'), m) && m.advance > 0) return m.advance;
    return std::max(1, pixelSize * 6 / 10);
}

}  // namespace

SampleGlyphSheet MakeGlyphSheet(int pixelSize, uint32_t top, uint32_t bottom, uint32_t outline) {
    const auto face = OpenFace(pixelSize);
    SampleGlyphSheet sheet;
    sheet.FromFont = face->IsOpen();
    // Without a face these estimates keep the sheet a usable size with empty cells.
    const int ascender = face->IsOpen() ? face->Ascender() : pixelSize;
    const int descender = face->IsOpen() ? face->Descender() : pixelSize / 4;
    // One pixel of room on each side for the outline.
    sheet.CellW = Advance(*face, pixelSize) + 2;
    // The +2 keeps a pixel above and below, matching the +1 offsets used when painting.
    sheet.CellH = ascender + descender + 2;
    // 96 / 16 gives 6 rows.
    const int rows = SampleGlyphSheet::kCharacters / SampleGlyphSheet::kColumns;
    sheet.Canvas = SampleCanvas(sheet.CellW * SampleGlyphSheet::kColumns, sheet.CellH * rows);
    if (face->IsOpen())
        for (int i = 0; i < SampleGlyphSheet::kCharacters; ++i) {
            const int cellX = (i % SampleGlyphSheet::kColumns) * sheet.CellW;
            const int cellY = (i / SampleGlyphSheet::kColumns) * sheet.CellH;
            // Each pen starts one pixel into its cell, on a baseline one pixel plus the ascender
            // below the cell top.
            PaintGlyph(sheet.Canvas, *face, static_cast<char32_t>(0x20 + i), cellX + 1, cellY + 1 + ascender,
                       cellY, sheet.CellH, top, bottom);
        }
    // The outline's alpha sits in the top byte, and 0 skips it; it runs once over the finished
    // sheet.
    if ((outline >> 24) != 0) sheet.Canvas.Outline(outline);
    return sheet;
}

void AddGlyphPatterns(KT_SPRITE& sprite, const SampleGlyphSheet& sheet, int32_t bank) {
    for (int i = 0; i < SampleGlyphSheet::kCharacters; ++i) {
        // Patterns are appended in character order, so the i-th new pattern covers character 0x20
        // + i.
        KT_SPRITE_PTN& ptn = sprite.Patterns.emplace_back();
        ptn.BANK = bank;
        ptn.RX = static_cast<float>((i % SampleGlyphSheet::kColumns) * sheet.CellW);
        ptn.RY = static_cast<float>((i / SampleGlyphSheet::kColumns) * sheet.CellH);
        ptn.RW = static_cast<float>(sheet.CellW);
        ptn.RH = static_cast<float>(sheet.CellH);
        ptn.CX = ptn.RW / 2;
        ptn.CY = ptn.RH / 2;
    }
}

void DrawSampleText(SampleCanvas& canvas, std::string_view text, float x, float y, int pixelSize,
                    uint32_t top, uint32_t bottom, uint32_t outline, bool centred) {
    // No font means nothing is drawn.
    const auto face = OpenFace(pixelSize);
    if (!face->IsOpen()) return;
    const int advance = Advance(*face, pixelSize);
    const int cellH = face->Ascender() + face->Descender() + 2;
    // Five characters with advance 9 give a 47-pixel layer, including the one-pixel margin on each
    // side.
    const int width = advance * static_cast<int>(text.size()) + 2;
    SampleCanvas layer(width, cellH);
    int pen = 1;
    for (char c : text) {
        // Going through unsigned char keeps bytes of 0x80 and above from turning into negative
        // code points.
        PaintGlyph(layer, *face, static_cast<unsigned char>(c), pen, 1 + face->Ascender(), 0, cellH, top,
                   bottom);
        pen += advance;
    }
    if ((outline >> 24) != 0) layer.Outline(outline);
    // Centring uses the full layer width, margins included; the float position is truncated to
    // whole pixels.
    canvas.Draw(layer, static_cast<int>(centred ? x - static_cast<float>(width) / 2.0f : x),
                static_cast<int>(y));
}
