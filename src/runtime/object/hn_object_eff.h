// The draw effects of a character at run time. A character whose template has enabled draw effects is
// drawn as a divided mesh instead of a single quad: the pattern is cut into a grid of (DIVX + 1) x
// (DIVY + 1) vertices, and each effect either displaces the grid's vertices or texture coordinates
// (raster waves along x or y, texture scroll) or places the grid anew (aspect scaling).
//
// A character's effect list starts with a plain mesh (HN_OBJECT_EFF itself), followed by one effect per
// enabled stored effect. Effects are stepped once per game step (Update), build their grid once per drawn
// frame (Draw) and are combined by the sprite primitive's divided mesh (HN_SPRITE_DRAW::DrawMesh).
//
// Units: raster amplitude in pixels, cycle in pixels per wave, angular velocity in hundredths of a degree
// per step; texture scroll positions in texels and speeds in hundredths of a texel per step; aspect in
// percent. The wave phase is kept in whole turns within [0, 1).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "device/kt_vertex.h"
#include "runtime/draw/hn_sprite_draw.h"

class KT_DEVICE;
class KT_OBJECT_EFF;
class HN_OBJECT;

class HN_OBJECT_EFF {
public:
    static constexpr uint32_t MARKER = 0x12345678u;

    HN_OBJECT_EFF() = default;
    HN_OBJECT_EFF(const HN_OBJECT_EFF&) = delete;
    HN_OBJECT_EFF& operator=(const HN_OBJECT_EFF&) = delete;
    virtual ~HN_OBJECT_EFF() = default;

    // Keeps the record, enables the effect and allocates the grid. A division count below 1 counts as 1
    // (a single column or row would interpolate by dividing by zero); counts are capped at the template's
    // largest. The subclasses then take their parameters from the record.
    virtual void Init(const KT_OBJECT_EFF* record);
    // One game step: the current values from the parameters (nothing for the plain mesh).
    virtual void Update() {}
    // Builds the grid for drawing `req` (the character's sprite request): the plain mesh's whole vertices,
    // an offset grid, or the aspect's positions. Nothing without a record or a pattern to draw.
    virtual void Draw(const HN_SPRITE_DRAW& req);

    // The grid as the divided-mesh primitive reads it.
    HN_MESH_GRID Grid() const;

    const KT_OBJECT_EFF* pRecord = nullptr;
    bool Enabled = false;
    int32_t Type = 0;  // the record's class: 0 raster x, 1 raster y, 2 texture scroll, 3 aspect
    int32_t DIVX = 0, DIVY = 0;
    int32_t Columns = 0, Rows = 0;
    std::array<float, 4> Param{};    // the record's parameters; DRAW Effect ramps them
    std::array<float, 4> Current{};  // derived by Update
    uint32_t Marker = 0;
    std::vector<KT_VERTEX> Vtx;  // Rows x Columns, row by row

protected:
    // Interpolates the quad's corners over the grid (positions; and, with `whole`, texture coordinates,
    // depth and colours of the top-left corner).
    void FillFromCorners(const HN_QUAD& q, bool whole);
};

// Raster wave along x (Type 0) or y (Type 1): Param amplitude, cycle, angular velocity.
class HN_OBJECT_RAS : public HN_OBJECT_EFF {
public:
    void Init(const KT_OBJECT_EFF* record) override;
    // Current = amplitude, cycle, step = trunc(angular velocity) x 0.017453292 x 0.01; the phase advances
    // by the step and wraps to [0, 1).
    void Update() override;
    void Draw(const HN_SPRITE_DRAW& req) override;

    int32_t DIR = 0;   // 0: the wave runs down the rows, otherwise along the columns
    int32_t MODE = 0;  // 0: vertices move, otherwise texture coordinates move
    float Phase = 0;
};

// Texture scroll: Param U, V, U speed, V speed.
class HN_OBJECT_UVSCR : public HN_OBJECT_EFF {
public:
    void Init(const KT_OBJECT_EFF* record) override;
    void Update() override;
    // Every vertex gets the texture offset ((U offset + U) / width, (V offset + V) / height); the offsets
    // are then kept within two texture sizes.
    void Draw(const HN_SPRITE_DRAW& req) override;

    float OffsetU = 0, OffsetV = 0;
};

// Aspect: Param horizontal and vertical scale in percent.
class HN_OBJECT_ASPECT : public HN_OBJECT_EFF {
public:
    void Init(const KT_OBJECT_EFF* record) override;
    void Update() override;
    void Draw(const HN_SPRITE_DRAW& req) override;
};

// A run-time effect for `record`: with plainMesh the plain divided mesh, otherwise the class of the
// record (raster x, raster y, texture scroll, aspect). Null without a record.
std::unique_ptr<HN_OBJECT_EFF> CreateObjectEff(const KT_OBJECT_EFF* record, bool plainMesh);

// At spawn: the plain mesh from the first enabled stored effect of the template, then one effect per
// enabled stored effect, in order. Nothing when none is enabled.
void HnCreateObjectEffects(HN_OBJECT& object);

// Draws a character with enabled effects: every effect builds its grid for `req`, then the divided mesh
// is drawn. False when nothing was drawn.
bool HnDrawObjectEffects(KT_DEVICE& device, HN_OBJECT& object, HN_SPRITE_DRAW& req);
