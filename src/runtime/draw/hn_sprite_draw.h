// The sprite draw request: one pattern of a sprite as a rotated, scaled quad, drawn alone, collected in
// the device's vertex batch, or cut into a divided mesh for characters with draw effects.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "device/kt_vertex.h"

class KT_DEVICE;
class KT_SPRITE;
struct KT_SPRITE_PTN;
namespace qel {
class IMAGE;
}

// Angle units (65536 a turn) to radians, in single precision.
inline constexpr float kHnAngleToRadians = 9.58738019e-5f;

// The four corners of a quad in the order top-left, bottom-left, top-right, bottom-right.
using HN_QUAD = std::array<KT_VERTEX, 4>;

// One effect grid of a divided mesh (a view; the effect owns the vertices). Grid vertex (row i, column j)
// is vertices[i * (divx + 1) + j]. Effect 0 is the plain mesh with whole vertices; for later effects an
// aspect grid (type 3) holds positions, any other grid holds offsets added to x, y, u and v.
struct HN_MESH_GRID {
    int32_t type = 0;  // 0 raster x, 1 raster y, 2 texture scroll, 3 aspect
    int32_t divx = 0, divy = 0;
    std::span<const KT_VERTEX> vertices;
};

struct HN_SPRITE_DRAW {
    const KT_SPRITE* pSprite = nullptr;
    const KT_SPRITE_PTN* pPattern = nullptr;  // found by the lookup (out)
    int32_t x = 0, y = 0;                     // position of the pattern's centre point, pixels
    float z = 0;                              // 0..65535, written to the vertices as z / 65535
    int32_t angle = 0;                        // 65536 a turn
    int32_t scale = 65536;                    // 16.16 fixed point
    int32_t blend = 0;                        // device blend kind
    int32_t filter = 0;                       // device texture filter
    int32_t address = 0;                      // device texture addressing
    int32_t patternIndex = 0;                 // 0-based; -1 looks up pattern 0 but draws nothing
    uint32_t color = 0xFFFFFFFFu;             // ARGB multiplier (diffuse)
    uint32_t addColor = 0;                    // ARGB added colour (specular)

    // Finds the pattern (index -1 gives pattern 0; below -1 or past the pattern list gives none) and
    // fills the four corners. False (and pPattern null) when there is no pattern.
    bool Corners(HN_QUAD& out);
    // The same with every local point's x multiplied by sx and y by sy before the rotation.
    bool CornersScaled(float sx, float sy, HN_QUAD& out);

    // One quad: nothing without a pattern, or for blend kind 0 with colour alpha 0; otherwise sets the
    // device's filter, blend, addressing and the pattern's bank image, and draws unless the index is -1.
    void Draw(KT_DEVICE& device);
    // One quad into the device's vertex batch; the first quad of a batch sets the drawing state.
    // Nothing for a negative pattern index.
    void DrawBatched(KT_DEVICE& device);
    // The divided mesh of a character with draw effects, after every effect has built its grid:
    // grids[0] is the plain mesh. The pattern index is used as it is (no -1 rule). Grids whose size does
    // not match the plain mesh, or that hold fewer vertices than their size, are left out. True when
    // something was drawn.
    bool DrawMesh(KT_DEVICE& device, std::span<const HN_MESH_GRID> grids);

    // The built image of the pattern's bank, or null (no pattern, bank outside 0..7, image not built).
    const qel::IMAGE* BankImage() const;
};

// Corners of a quad of source size rw x rh with centre point (cx, cy) placed at (x, y), rotated by
// `angle` and scaled by `scale` (16.16) and then by sx, sy in local space; texture rectangle u, v, uw, vh.
// Every corner gets z / 65535, rhw 1 and the two colours. Shared by the sprite and text primitives.
void HnQuadCorners(float x, float y, float z, int32_t angle, int32_t scale, float sx, float sy,
                   const KT_SPRITE_PTN& pattern, uint32_t color, uint32_t addColor, HN_QUAD& out);
