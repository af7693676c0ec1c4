#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Where a face lives on disk (a file and the face index inside it).
struct FontFile {
    std::string path;
    int index = 0;
    bool IsEmpty() const { return path.empty(); }
};

// Asks fontconfig for the best file of a family ("DejaVu Sans", "IPAGothic")
// in regular or bold weight; `lang` (e.g. "ja") narrows the match to fonts
// that cover that language. Empty when fontconfig finds nothing at all.
FontFile FindFontFile(const std::string& family, bool bold, const char* lang = nullptr);

// A glyph as FreeType draws it: 8-bit coverage, the bitmap's place relative
// to the pen on the baseline, and the pen's advance in whole pixels.
struct RasterGlyph {
    int width = 0, height = 0;
    int left = 0;  // from the pen to the bitmap's left edge
    int top = 0;   // from the baseline up to the bitmap's top edge
    int advance = 0;
    std::vector<uint8_t> coverage;  // width * height bytes, top row first
};

// One FreeType face at one pixel size (RAII over the library and the face).
class FontFace {
public:
    // Empty (IsOpen false) when the file cannot be opened as a font.
    FontFace(const FontFile& file, int pixelSize, bool syntheticBold);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool IsOpen() const { return face_ != nullptr; }
    // Rounded up to whole pixels.
    int Ascender() const { return ascender_; }
    int Descender() const { return descender_; }

    // The face's glyph index of a character, 0 when it has none.
    uint32_t GlyphIndex(char32_t codePoint) const;
    // Renders a glyph by index; false when FreeType fails.
    bool Render(uint32_t glyphIndex, RasterGlyph& out) const;

private:
    struct Lib;
    std::unique_ptr<Lib> lib_;
    void* face_ = nullptr;  // FT_Face, kept opaque so no FreeType header leaks
    bool emboldenGlyphs_ = false;
    int ascender_ = 0;
    int descender_ = 0;
};

}  // namespace plat
