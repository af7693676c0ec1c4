#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/image/image.h"
#include "platform/render/texture.h"

namespace plat {

// The glyph cache of one font: coverage bitmaps packed into RGBA8 pages
// (white, alpha = coverage) on the CPU, uploaded to plat textures when drawn.
//
// A page starts at kInitialSide square and doubles (up to kMaxSide) when a
// glyph no longer fits; the old pixels keep their place, so a region handed out
// stays valid for the life of the atlas. A full page of kMaxSide starts a new
// page. Glyphs are packed on shelves with kPadding transparent pixels around.
class GlyphAtlas {
public:
    static constexpr int kInitialSide = 256;
    static constexpr int kMaxSide = 1024;
    static constexpr int kPadding = 1;

    struct Slot {
        int page = 0;
        int x = 0, y = 0;  // top-left pixel of the glyph on its page
    };

    GlyphAtlas() = default;
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Copies a w x h coverage bitmap (one byte per pixel, rows `pitch` bytes
    // apart) into the atlas. Nothing when w or h is below 1, coverage is null,
    // or the glyph is larger than a page can ever be.
    std::optional<Slot> Insert(int w, int h, const uint8_t* coverage, int pitch);

    int PageCount() const { return int(pages_.size()); }
    // Null for a page index out of range.
    const Image* PageImage(int page) const;

    // The page as a texture, uploaded (again) when its pixels changed since
    // the last call. Needs a GL context; null for a bad index or a failed upload.
    const Texture* PageTexture(int page);

private:
    struct Shelf {
        int y = 0, height = 0, used = 0;
    };
    struct Page {
        Image image;
        std::vector<Shelf> shelves;
        int nextY = 0;
        bool dirty = true;
        std::unique_ptr<Texture> texture;
    };

    std::optional<Slot> PlaceOnPage(Page& page, int w, int h);
    static bool Grow(Page& page);
    std::vector<std::unique_ptr<Page>> pages_;
};

}  // namespace plat
