// The toolkit's shape painter: the GUI's own mouse cursor and the small glyphs of buttons, check boxes,
// list rows and menu items. One instance, made and deleted by the desktop.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/core/qel_object.h"
#include "gui/qel_glyph.h"
#include "gui/qel_types.h"

namespace plat {
class Polygon;
class Renderer;
}  // namespace plat

namespace qel {

class CURSOR : public OBJECT {
public:
    // Builds the shapes (rotations computed once here), sets Kind 1 and qel::pCursor.
    CURSOR();
    // Clears qel::pCursor when it points at this cursor.
    ~CURSOR() override;

    // Owned polygons indexed by kind 0..19; kind 0 holds none (null).
    std::vector<std::unique_ptr<plat::Polygon>> Shapes;
    // Kind of the mouse cursor: 1 after construction; the desktop sets 1 every frame and forms set the
    // sizing kinds while the mouse is over their frame.
    int32_t Kind = GLYPH_ARROW;

    // Draws the shape of `kind` translated to `p` through plat::Renderer::Current(); nothing without a
    // current renderer or for a kind without a shape. Outlines are dark (black, or grey when not
    // enabled); see the .cpp for the per-kind look.
    void Draw(POINT p, int32_t kind, bool enabled) const;
    // The same on a given renderer.
    void Draw(plat::Renderer& renderer, POINT p, int32_t kind, bool enabled) const;
};

// The one cursor, or null.
extern CURSOR* pCursor;

}  // namespace qel
