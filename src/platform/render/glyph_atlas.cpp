/*
 * Packs glyph coverage bitmaps into square RGBA pages and uploads each page as a texture when it
 * is asked for. Insert tries only the newest page through PlaceOnPage, which reuses a shelf, opens
 * a new one below the last, or grows the page through Grow. When the newest page cannot take the
 * glyph, Insert starts a fresh page. Every write marks its page dirty, and PageTexture re-uploads
 * dirty pixels or rebuilds a texture that Grow dropped.
 */
#include "platform/render/glyph_atlas.h"

#include <algorithm>
#include <cstring>

#include "platform/render/color.h"

namespace plat {

std::optional<GlyphAtlas::Slot> GlyphAtlas::Insert(int w, int h, const uint8_t* coverage, int pitch) {
    if (w < 1 || h < 1 || coverage == nullptr || pitch < w) return std::nullopt;
    // The limit includes the padding: with kPadding 1 and kMaxSide 1024, a side of up to 1022
    // pixels can be placed.
    if (w + 2 * kPadding > kMaxSide || h + 2 * kPadding > kMaxSide) return std::nullopt;

    std::optional<Slot> slot;
    // Only the last page is tried, so earlier pages are never filled further.
    if (!pages_.empty()) slot = PlaceOnPage(*pages_.back(), w, h);
    if (!slot) {
        auto page = std::make_unique<Page>();
        page->image = Image(kInitialSide, kInitialSide, 0);
        pages_.push_back(std::move(page));
        slot = PlaceOnPage(*pages_.back(), w, h);
        if (!slot) return std::nullopt;
    }
    // PlaceOnPage always returns page 0, so the real index is set here: the last page, on either
    // path.
    slot->page = int(pages_.size()) - 1;

    Page& page = *pages_.back();
    uint32_t* px = page.image.Pixels();
    const int side = page.image.Width();
    for (int row = 0; row < h; ++row) {
        const uint8_t* src = coverage + size_t(row) * size_t(pitch);
        uint32_t* dst = px + size_t(slot->y + row) * size_t(side) + size_t(slot->x);
        // The colour is white and only alpha carries the coverage byte.
        for (int col = 0; col < w; ++col) dst[col] = PackRGBA(255, 255, 255, src[col]);
    }
    page.dirty = true;
    return slot;
}

std::optional<GlyphAtlas::Slot> GlyphAtlas::PlaceOnPage(Page& page, int w, int h) {
    const int pw = w + 2 * kPadding, ph = h + 2 * kPadding;
    for (;;) {
        const int side = page.image.Width();
        // The best shelf: tall enough, not much taller, with room left.
        Shelf* best = nullptr;
        for (Shelf& s : page.shelves) {
            // A shelf fits when it is at least the padded height, at most half again plus 2
            // taller, and has room on its right; the lowest such shelf wins. Example: ph 10
            // accepts shelves 10 to 17 tall.
            if (s.height >= ph && s.height <= ph + ph / 2 + 2 && side - s.used >= pw &&
                (best == nullptr || s.height < best->height)) {
                best = &s;
            }
        }
        if (best != nullptr) {
            // The slot is inset by kPadding inside the area reserved on the shelf.
            Slot slot{0, best->used + kPadding, best->y + kPadding};
            best->used += pw;
            return slot;
        }
        // Otherwise a shelf exactly ph tall starts at nextY, with its used width already counting
        // this glyph.
        if (page.image.Height() - page.nextY >= ph && side >= pw) {
            page.shelves.push_back(Shelf{page.nextY, ph, pw});
            Slot slot{0, kPadding, page.nextY + kPadding};
            page.nextY += ph;
            return slot;
        }
        // Grow only adds room, so the loop tries both cases again; it ends once the page is at
        // kMaxSide.
        if (!Grow(page)) return std::nullopt;
    }
}

bool GlyphAtlas::Grow(Page& page) {
    const int side = page.image.Width();
    if (side >= kMaxSide) return false;
    // Example: 256 becomes 512, then 1024. Old rows are copied to the top-left corner, so every
    // slot handed out keeps its coordinates.
    const int bigger = std::min(side * 2, kMaxSide);
    Image grown(bigger, bigger, 0);
    for (int row = 0; row < side; ++row) {
        std::memcpy(grown.Pixels() + size_t(row) * size_t(bigger),
                    page.image.Pixels() + size_t(row) * size_t(side), size_t(side) * sizeof(uint32_t));
    }
    page.image = std::move(grown);
    page.texture.reset();  // the size changed: made again on the next draw
    page.dirty = true;
    return true;
}

const Image* GlyphAtlas::PageImage(int page) const {
    if (page < 0 || page >= int(pages_.size())) return nullptr;
    return &pages_[size_t(page)]->image;
}

const Texture* GlyphAtlas::PageTexture(int page) {
    if (page < 0 || page >= int(pages_.size())) return nullptr;
    Page& p = *pages_[size_t(page)];
    const Image& img = p.image;
    // With no texture yet, or an empty one, the whole image is uploaded anew, and that clears
    // dirty.
    if (!p.texture || p.texture->IsEmpty()) {
        p.texture = std::make_unique<Texture>(img);
        p.dirty = false;
    } else if (p.dirty) {
        // If the in-place update fails, the texture is made again from the image.
        if (!p.texture->Update(img.Pixels(), img.Width(), img.Height())) {
            p.texture = std::make_unique<Texture>(img);
        }
        p.dirty = false;
    }
    // A failed upload leaves an empty texture and returns null; the next call tries again because
    // the texture is still empty.
    return p.texture->IsEmpty() ? nullptr : p.texture.get();
}

}  // namespace plat
