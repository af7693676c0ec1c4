/*
 * Finds font files through fontconfig and wraps one FreeType face sized in pixels. Each FontFace
 * owns its own FT_Library through Lib, plus the face. GlyphIndex maps a code point to a glyph, and
 * Render loads its outline, emboldens it if needed, and copies the coverage into a top-down,
 * tightly packed 8-bit buffer. If opening fails, face_ stays null and every call returns 0 or
 * false.
 */
#include "platform/render/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>

namespace plat {

// Returns an empty FontFile whenever fontconfig cannot start, build the pattern or find a match.
FontFile FindFontFile(const std::string& family, bool bold, const char* lang) {
    FontFile result;
    if (!FcInit()) return result;
    FcPattern* pat = FcPatternCreate();
    if (pat == nullptr) return result;
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    if (lang != nullptr) {
        FcLangSet* ls = FcLangSetCreate();
        if (ls != nullptr) {
            FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>(lang));
            FcPatternAddLangSet(pat, FC_LANG, ls);
            // FcPatternAddLangSet stores its own copy, so destroying the set here is allowed.
            FcLangSetDestroy(ls);
        }
    }
    // Both substitutions must run before matching so that the user's configuration and
    // fontconfig's defaults fill in the pattern.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    // The best match may belong to another family when the requested one is not installed.
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    if (match == nullptr) return result;
    FcChar8* file = nullptr;
    int index = 0;
    // The file string belongs to match, so it is copied before match is destroyed; index stays 0
    // when missing.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
        result.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) result.index = index;
    }
    FcPatternDestroy(match);
    return result;
}

// Destroyed after ~FontFace's body has closed the face, which keeps the face from outliving its
// library.
struct FontFace::Lib {
    FT_Library lib = nullptr;
    ~Lib() {
        if (lib != nullptr) FT_Done_FreeType(lib);
    }
};

namespace {
// Converts FreeType's 26.6 fixed point to pixels, rounding up: 1000 (15.625 px) gives 16.
int Ceil26_6(FT_Pos v) {
    return int((v + 63) >> 6);
}
}  // namespace

FontFace::FontFace(const FontFile& file, int pixelSize, bool syntheticBold) : lib_(std::make_unique<Lib>()) {
    // Set back to null so that Lib's destructor never frees a library that failed to start.
    if (file.IsEmpty() || FT_Init_FreeType(&lib_->lib) != 0) {
        lib_->lib = nullptr;
        return;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(lib_->lib, file.path.c_str(), file.index, &face) != 0 || face == nullptr) return;
    // At least one pixel, even for a zero or negative request.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(pixelSize, 1))) != 0) {
        FT_Done_Face(face);
        return;
    }
    face_ = face;
    // Applied only when the face is not already bold.
    emboldenGlyphs_ = syntheticBold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
    ascender_ = Ceil26_6(face->size->metrics.ascender);
    // FreeType's descender is negative; negating it gives the positive distance below the
    // baseline.
    descender_ = Ceil26_6(-face->size->metrics.descender);
}

FontFace::~FontFace() {
    if (face_ != nullptr) FT_Done_Face(static_cast<FT_Face>(face_));
}

uint32_t FontFace::GlyphIndex(char32_t codePoint) const {
    if (face_ == nullptr) return 0;
    return FT_Get_Char_Index(static_cast<FT_Face>(face_), FT_ULong(codePoint));
}

bool FontFace::Render(uint32_t glyphIndex, RasterGlyph& out) const {
    // Reset first, so that every false return leaves an empty glyph.
    out = RasterGlyph{};
    if (face_ == nullptr) return false;
    FT_Face face = static_cast<FT_Face>(face_);
    // Outlines only: embedded bitmaps would not follow the size exactly.
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (emboldenGlyphs_) FT_GlyphSlot_Embolden(slot);
    // Glyphs already in bitmap format skip rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;

    // Rounds 26.6 to the nearest pixel: 570 gives (570+32)>>6 = 9.
    out.advance = int((slot->advance.x + 32) >> 6);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    const FT_Bitmap& bm = slot->bitmap;
    const int w = int(bm.width), h = int(bm.rows);
    // A glyph with no pixels, such as the space, still succeeds and keeps its advance.
    if (w <= 0 || h <= 0 || bm.buffer == nullptr) return true;
    out.width = w;
    out.height = h;
    out.coverage.assign(size_t(w) * size_t(h), 0);
    const int absPitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    for (int row = 0; row < h; ++row) {
        // A negative pitch stores the rows bottom up.
        const int srcRow = bm.pitch < 0 ? h - 1 - row : row;
        const uint8_t* src = bm.buffer + size_t(srcRow) * size_t(absPitch);
        uint8_t* dst = out.coverage.data() + size_t(row) * size_t(w);
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Mono rows pack eight pixels per byte with the most significant bit first.
            for (int x = 0; x < w; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // Scales num_grays-1 up to 255; with the usual 256 levels the values stay as they are.
            const int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
            for (int x = 0; x < w; ++x) dst[x] = uint8_t(std::min(255, src[x] * 255 / levels));
        } else {
            return false;  // colour bitmaps are not used by these faces
        }
    }
    return true;
}

}  // namespace plat
