/*
 * Turns one sprite pattern into a four-vertex quad and sends it to the device in one of three
 * ways: alone, appended to the device's open vertex batch, or as a divided mesh built from effect
 * grids. Each path first resolves pPattern from the sprite and the pattern index. It then finds
 * the pattern's bank image and sets filter, blend and addressing before drawing. HnQuadCorners
 * does the rotation and scaling and is also used by the text drawing.
 */
#include "runtime/draw/hn_sprite_draw.h"

#include <cmath>
#include <vector>

#include "device/kt_device.h"
#include "project/kt_sprite.h"

namespace {

// The pattern at `index` of the sprite, or null outside the list.
const KT_SPRITE_PTN* PatternAt(const KT_SPRITE* sprite, int32_t index) {
    if (sprite == nullptr || index < 0) return nullptr;
    if (static_cast<size_t>(index) >= sprite->Patterns.size()) return nullptr;
    return &sprite->Patterns[static_cast<size_t>(index)];
}

void SetState(KT_DEVICE& device, int32_t filter, int32_t blend, int32_t address, const qel::IMAGE* image) {
    device.SetFilter(filter);
    device.SetBlendMode(blend);
    device.SetAddress(address);
    device.pTexture = KT_DEVICE_TEXTURE(image);
}

}  // namespace

void HnQuadCorners(float x, float y, float z, int32_t angle, int32_t scale, float sx, float sy,
                   const KT_SPRITE_PTN& p, uint32_t color, uint32_t addColor, HN_QUAD& out) {
    // Rotation and 16.16 scale fold into one 2x2 matrix (c, n). For example, scale 131072 (2.0) at
    // angle 16384 (a quarter turn) gives c near 0 and n = 2, so the local point (1, 0) lands at
    // (x, y + 2).
    const float a = static_cast<float>(angle) * kHnAngleToRadians;
    const float s = static_cast<float>(scale) * (1.0f / 65536.0f);
    const float c = std::cos(a) * s;
    const float n = std::sin(a) * s;
    // Local corners are measured from the pattern's centre point: a pattern 32 wide with CX 16
    // spans -16..16 before sx scales it.
    const float left = -p.CX * sx, right = (p.RW - p.CX) * sx;
    const float top = -p.CY * sy, bottom = (p.RH - p.CY) * sy;
    const float lx[4] = {left, left, right, right};
    const float ly[4] = {top, bottom, top, bottom};
    const float u[4] = {p.U, p.U, p.U + p.UW, p.U + p.UW};
    const float v[4] = {p.V, p.V + p.VH, p.V, p.V + p.VH};
    for (int k = 0; k < 4; ++k) {
        KT_VERTEX& o = out[static_cast<size_t>(k)];
        o.x = c * lx[k] - n * ly[k] + x;
        o.y = n * lx[k] + c * ly[k] + y;
        // The request's z runs 0..65535, and the vertex gets it as 0..1.
        o.z = z / 65535.0f;
        o.rhw = 1.0f;
        o.diffuse = color;
        o.specular = addColor;
        o.u = u[k];
        o.v = v[k];
    }
}

const qel::IMAGE* HN_SPRITE_DRAW::BankImage() const {
    if (pSprite == nullptr || pPattern == nullptr) return nullptr;
    if (pPattern->BANK < 0 || pPattern->BANK >= KT_SPRITE::BANK_COUNT) return nullptr;
    return pSprite->Banks[static_cast<size_t>(pPattern->BANK)].Image();
}

bool HN_SPRITE_DRAW::Corners(HN_QUAD& out) {
    return CornersScaled(1.0f, 1.0f, out);
}

bool HN_SPRITE_DRAW::CornersScaled(float sx, float sy, HN_QUAD& out) {
    // Index -1 still resolves pattern 0, so Corners succeeds for it. Draw then sets the device
    // state for that pattern's bank even though it draws nothing.
    pPattern = PatternAt(pSprite, patternIndex == -1 ? 0 : patternIndex);
    if (pPattern == nullptr) return false;
    HnQuadCorners(static_cast<float>(x), static_cast<float>(y), z, angle, scale, sx, sy, *pPattern, color,
                  addColor, out);
    return true;
}

void HN_SPRITE_DRAW::Draw(KT_DEVICE& device) {
    HN_QUAD quad;
    if (!Corners(quad)) return;
    // With blend kind 0, a colour whose alpha byte is 0 returns before any device state changes.
    if (blend == 0 && (color >> 24) == 0) return;
    const qel::IMAGE* image = BankImage();
    if (image == nullptr) return;  // a bank without an image draws nothing
    SetState(device, filter, blend, address, image);
    // Only index -1 reaches this return, because indices below -1 already failed in Corners. By
    // now the device state has been set.
    if (patternIndex < 0) return;
    device.DrawPrimitives(0, 2, quad);
}

void HN_SPRITE_DRAW::DrawBatched(KT_DEVICE& device) {
    if (patternIndex < 0) return;
    HN_QUAD q;
    if (!Corners(q)) return;
    const qel::IMAGE* image = BankImage();
    if (image == nullptr) return;
    // State is set only when a batch opens, so every later quad in the same batch is drawn with
    // the first quad's filter, blend, addressing and texture.
    if (!device.BatchIsOpen()) {
        SetState(device, filter, blend, address, image);
        device.OpenBatch();
    }
    // The quad becomes two separate triangles, (0,1,2) and (1,2,3), so quads in a batch need no
    // joining vertices between them.
    const std::array<KT_VERTEX, 6> six = {q[0], q[1], q[2], q[1], q[2], q[3]};
    device.AppendBatchQuad(six);
}

bool HN_SPRITE_DRAW::DrawMesh(KT_DEVICE& device, std::span<const HN_MESH_GRID> grids) {
    if (patternIndex < 0) return false;
    pPattern = PatternAt(pSprite, patternIndex);
    if (pPattern == nullptr || grids.empty()) return false;
    const qel::IMAGE* image = BankImage();
    if (image == nullptr) return false;

    const HN_MESH_GRID& plain = grids[0];
    if (plain.divx < 0 || plain.divy < 0) return false;
    // A grid of divx by divy cells has (divx+1)*(divy+1) vertices. For example, divx 4 and divy 2
    // give 5 columns, 3 rows and 15 vertices.
    const int64_t columns = static_cast<int64_t>(plain.divx) + 1;
    const int64_t rows = static_cast<int64_t>(plain.divy) + 1;
    const int64_t count = columns * rows;
    // A grid larger than the device could ever draw in one strip is not a mesh this system makes.
    if (count > (int64_t(1) << 20)) return false;
    auto usable = [&](const HN_MESH_GRID& g) {
        return g.divx == plain.divx && g.divy == plain.divy &&
               static_cast<int64_t>(g.vertices.size()) >= count;
    };
    if (!usable(plain)) return false;

    SetState(device, filter, blend, address, image);
    std::vector<KT_VERTEX> strip(static_cast<size_t>(2 * columns));
    // Each pass draws the band between vertex rows i-1 and i as its own strip, with each column's
    // upper then lower vertex; 5 columns give 10 vertices and 8 triangles.
    for (int64_t i = 1; i < rows; ++i) {
        for (int64_t j = 0; j < columns; ++j) {
            const size_t at[2] = {static_cast<size_t>((i - 1) * columns + j),
                                  static_cast<size_t>(i * columns + j)};
            for (int k = 0; k < 2; ++k) {
                KT_VERTEX v = plain.vertices[at[k]];
                for (size_t e = 1; e < grids.size(); ++e) {
                    // Aspect grids replace the position outright, and the last usable one wins.
                    // They are all applied before any offsets, so offset grids shift the aspect
                    // positions whatever their order in grids.
                    if (grids[e].type == 3 && usable(grids[e])) {
                        v.x = grids[e].vertices[at[k]].x;
                        v.y = grids[e].vertices[at[k]].y;
                    }
                }
                for (size_t e = 1; e < grids.size(); ++e) {
                    if (grids[e].type != 3 && usable(grids[e])) {
                        const KT_VERTEX& d = grids[e].vertices[at[k]];
                        v.x += d.x;
                        v.y += d.y;
                        v.u += d.u;
                        v.v += d.v;
                    }
                }
                strip[static_cast<size_t>(2 * j + k)] = v;
            }
        }
        device.DrawPrimitives(0, static_cast<int32_t>(columns * 2 - 2), strip);
    }
    return true;
}
