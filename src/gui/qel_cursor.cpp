/*
 * Builds one polygon per glyph kind when the cursor is made and paints a chosen kind at a screen
 * point, either on the current renderer or on one passed in. The constructor registers the
 * instance in pCursor. The destructor clears pCursor only while it still points here, so deleting
 * an older cursor cannot unset a newer one. Draw checks the kind before indexing Shapes, then
 * picks a look per kind: outlined (dark frame under a white fill), a thin dark frame, or a solid
 * fill in grey, white, red or the dark tone.
 */
#include "gui/qel_cursor.h"

#include "platform/render/color.h"
#include "platform/render/polygon.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"

namespace qel {

CURSOR* pCursor = nullptr;

CURSOR::CURSOR() {
    SetClassName("CURSOR");
    Shapes.resize(kGlyphKindCount);
    // Starts at 1, so Shapes[0] stays null and Draw paints nothing for kind 0.
    for (int32_t kind = 1; kind < kGlyphKindCount; ++kind) {
        const double angle = GlyphRotation(kind);
        const auto points = GlyphBasePoints(kind);
        // A nonzero angle goes to the rotating Polygon constructor; otherwise the base points are
        // copied into a vector unrotated.
        Shapes[size_t(kind)] =
            angle != 0.0
                ? std::make_unique<plat::Polygon>(points, angle)
                : std::make_unique<plat::Polygon>(std::vector<plat::Vec2>(points.begin(), points.end()));
    }
    Kind = GLYPH_ARROW;
    pCursor = this;
}

CURSOR::~CURSOR() {
    if (pCursor == this) pCursor = nullptr;
}

void CURSOR::Draw(POINT p, int32_t kind, bool enabled) const {
    if (plat::Renderer* r = plat::Renderer::Current()) Draw(*r, p, kind, enabled);
}

void CURSOR::Draw(plat::Renderer& renderer, POINT p, int32_t kind, bool enabled) const {
    // Checks Shapes' size as well as the kind, so a kind without a built polygon draws nothing
    // instead of indexing out of bounds.
    if (!IsGlyphKind(kind) || size_t(kind) >= Shapes.size() || !Shapes[size_t(kind)]) return;
    const plat::Polygon& shape = *Shapes[size_t(kind)];
    const plat::Vec2 at(float(p.x), float(p.y));
    const plat::ColorF dark =
        enabled ? plat::ColorF(0, 0, 0, 1) : plat::ColorF(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1);
    const plat::ColorF white(1, 1, 1, 1);
    const plat::ColorF grey(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1);

    // Outlined shapes: the frame first, then the white fill over its inner half.
    auto outlined = [&](const plat::Polygon& poly) {
        plat::DrawPolygonFrame(renderer, poly, at, 2.0f, dark);
        plat::DrawPolygon(renderer, poly, at, white);
    };

    switch (kind) {
        case GLYPH_ARROW:
        case GLYPH_SIZE_WE:
        case GLYPH_SIZE_NS:
        case GLYPH_SIZE_NWSE:
        case GLYPH_SIZE_NESW:
            outlined(shape);
            break;
        case GLYPH_ARROW_BOX:
            outlined(shape);
            // The arrow is drawn over the box at the same point, so the box glyph shows both
            // outlines.
            if (Shapes[GLYPH_ARROW]) outlined(*Shapes[GLYPH_ARROW]);
            break;
        case GLYPH_MAXIMISE:
            plat::DrawPolygonFrame(renderer, shape, at, 1.0f, dark);
            break;
        case GLYPH_CHECK_GREY:
            plat::DrawPolygon(renderer, shape, at, grey);
            break;
        case GLYPH_TRIANGLE_UP_WHITE:
            plat::DrawPolygon(renderer, shape, at, white);
            break;
        case GLYPH_DIAMOND_RED:
            plat::DrawPolygon(renderer, shape, at, plat::ColorF(1, 0, 0, 1));
            break;
        default:
            plat::DrawPolygon(renderer, shape, at, dark);
            break;  // 7-13, 15, 16
    }
}

}  // namespace qel
