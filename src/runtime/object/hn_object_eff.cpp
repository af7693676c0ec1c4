/*
 * Builds the run-time draw effects of a character and turns them into vertex grids for the
 * divided-mesh primitive. Init sizes a grid of (DIVX + 1) x (DIVY + 1) vertices, Update derives
 * Current from Param once per game step, and Draw fills Vtx for one sprite request. The raster,
 * scroll and aspect subclasses write offsets or positions into that grid. CreateObjectEff picks
 * the subclass from the record's class. HnDrawObjectEffects lets every effect of the list build
 * its grid in list order, then passes all grids together to DrawMesh.
 */
#include "runtime/object/hn_object_eff.h"

#include <algorithm>
#include <cmath>

#include "data/debug.h"
#include "project/kt_object.h"
#include "project/kt_object_eff.h"
#include "project/kt_sprite.h"
#include "runtime/object/hn_object.h"
#include "runtime/world/hn_numbers.h"

namespace {

// 100 hundredths (one degree) gives about 0.01745.
constexpr float kDegreeStep = 0.017453292f * 0.01f;  // hundredths of a degree to radians

// A division count the grid can hold: below 1 counts as 1, at most the template's largest.
int32_t Divisions(int32_t n) {
    // A count of 0 becomes 1, so FillFromCorners and the raster steps never divide by zero;
    // std::clamp needs MAX_EFFDIV to be at least 1.
    return std::clamp(n, 1, KT_OBJECT::MAX_EFFDIV);
}

// The fractional part of a phase in whole turns: the wave repeats every turn, and a phase kept small
// stays exact however long the character lives.
float WrapTurn(float phase) {
    // NaN or infinity would poison every later phase, so it restarts at 0.
    if (!std::isfinite(phase)) return 0.0f;
    const float f = phase - std::floor(phase);
    // 1.25 gives 0.25 and -0.25 gives 0.75; a tiny negative phase such as -1e-9 rounds to exactly
    // 1.0 in float, which is folded to 0 to keep the range [0, 1).
    return f >= 1.0f ? 0.0f : f;
}

// Keeps a texture offset within (-range, range) by whole ranges; nothing for an empty range.
float WrapOffset(float offset, float range) {
    // A non-positive or NaN range leaves a finite offset as it is; a non-finite offset becomes 0.
    if (!(range > 0.0f) || !std::isfinite(offset)) return std::isfinite(offset) ? offset : 0.0f;
    // fmod keeps the sign: with range 512, 600 gives 88 and -600 gives -88; values already inside
    // are kept unchanged.
    if (offset < -range || offset > range) return std::fmod(offset, range);
    return offset;
}

}  // namespace

// ---- HN_OBJECT_EFF (the plain mesh) ----

void HN_OBJECT_EFF::Init(const KT_OBJECT_EFF* record) {
    // Init builds the grid once; calling it on an effect that already has vertices breaks this
    // precondition.
    ASSERT(Vtx.empty());
    pRecord = record;
    Enabled = true;
    Type = record != nullptr ? record->ClassIndex() : 0;
    DIVX = Divisions(record != nullptr ? record->DIVX : 1);
    DIVY = Divisions(record != nullptr ? record->DIVY : 1);
    // DIVX 4 and DIVY 2 give 5 columns, 3 rows and 15 zeroed vertices.
    Columns = DIVX + 1;
    Rows = DIVY + 1;
    Vtx.assign(static_cast<size_t>(Columns) * static_cast<size_t>(Rows), KT_VERTEX{});
}

HN_MESH_GRID HN_OBJECT_EFF::Grid() const {
    // The span views Vtx without copying, so the grid is only valid while Vtx is not reallocated
    // or freed.
    return HN_MESH_GRID{Type, DIVX, DIVY, std::span<const KT_VERTEX>(Vtx)};
}

void HN_OBJECT_EFF::FillFromCorners(const HN_QUAD& q, bool whole) {
    // From the interpolation: a sits at the first row and column, b at the last row of the first
    // column, c at the last column of the first row, and d opposite a.
    const KT_VERTEX &a = q[0], &b = q[1], &c = q[2], &d = q[3];
    const float dx = static_cast<float>(DIVX), dy = static_cast<float>(DIVY);
    for (int32_t i = 0; i < Rows; ++i) {
        const float f = static_cast<float>(i) / dy;
        for (int32_t j = 0; j < Columns; ++j) {
            const float g = static_cast<float>(j) / dx;
            KT_VERTEX& v =
                Vtx[static_cast<size_t>(i) * static_cast<size_t>(Columns) + static_cast<size_t>(j)];
            v = KT_VERTEX{};
            // Bilinear blend: the centre vertex (g = f = 0.5) is the average of the four corners.
            v.x = (1 - g) * ((1 - f) * a.x + f * b.x) + g * ((1 - f) * c.x + f * d.x);
            v.y = (1 - g) * ((1 - f) * a.y + f * b.y) + g * ((1 - f) * c.y + f * d.y);
            // Without `whole`, texture coordinates, depth and colours stay zero from the reset
            // above.
            if (!whole) continue;
            // u runs from a to c across the columns and v from a to b down the rows; with DIVX 4,
            // column 2 lies halfway.
            v.u = a.u + static_cast<float>(j) * (c.u - a.u) / dx;
            v.v = a.v + static_cast<float>(i) * (b.v - a.v) / dy;
            v.z = a.z;
            v.rhw = a.rhw;
            v.diffuse = a.diffuse;
            v.specular = a.specular;
        }
    }
}

void HN_OBJECT_EFF::Draw(const HN_SPRITE_DRAW& req) {
    // On an early return Vtx keeps whatever the last successful build left.
    if (pRecord == nullptr || req.patternIndex < 0) return;
    HN_SPRITE_DRAW r = req;
    HN_QUAD q;
    if (!r.Corners(q)) return;
    FillFromCorners(q, true);
}

// ---- Raster waves ----

void HN_OBJECT_RAS::Init(const KT_OBJECT_EFF* record) {
    HN_OBJECT_EFF::Init(record);
    Param = {};
    Current = {};
    Phase = 0;
    if (record == nullptr) return;
    if (record->ClassIndex() != KT_OBJECT_EFF::RASX && record->ClassIndex() != KT_OBJECT_EFF::RASY) return;
    const auto& r = static_cast<const KT_OBJECT_RAS&>(*record);
    for (size_t k = 0; k < r.PARAM.size(); ++k) Param[k] = static_cast<float>(r.PARAM[k]);
    DIR = r.DIR;
    MODE = r.MODE;
}

void HN_OBJECT_RAS::Update() {
    Current[0] = Param[0];
    Current[1] = Param[1];
    // 150.7 truncates to 150, giving a step of about 0.0262; a non-finite parameter gives a step
    // of 0.
    Current[2] = std::isfinite(Param[2]) ? std::trunc(Param[2]) * kDegreeStep : 0.0f;
    Phase = WrapTurn(Phase + Current[2]);
}

void HN_OBJECT_RAS::Draw(const HN_SPRITE_DRAW& req) {
    if (pRecord == nullptr || req.patternIndex < 0) return;
    HN_SPRITE_DRAW r = req;
    // The wave is measured on the pattern's own axes: angle and scale are forced to fixed values
    // before the corners are taken.
    r.angle = 0;
    r.scale = 65536;
    HN_QUAD q;
    if (!r.Corners(q)) return;
    const KT_VERTEX &a = q[0], &b = q[1], &c = q[2];
    // A pattern 64 pixels high with DIVY 4 gives rows 16 pixels apart.
    const float rowStep = (b.y - a.y) / static_cast<float>(DIVY);
    const float columnStep = (c.x - a.x) / static_cast<float>(DIVX);
    const float amplitude = Current[0], cycle = Current[1];
    // A zero-size pattern has no texture span per pixel: its texture waves stand still.
    const float uPerPixel = c.x != a.x ? (c.u - a.u) / (c.x - a.x) : 0.0f;
    const float vPerPixel = b.y != a.y ? (b.v - a.v) / (b.y - a.y) : 0.0f;
    for (int32_t i = 0; i < Rows; ++i) {
        for (int32_t j = 0; j < Columns; ++j) {
            // DIR 0 uses the row's distance from the top, so each row gets one offset.
            const float along =
                DIR != 0 ? static_cast<float>(j) * columnStep : static_cast<float>(i) * rowStep;
            // A cycle of 0 is a wave without length: no wave.
            const float s = cycle != 0.0f ? std::sin((along / cycle + Phase) * kTwoPiF) * amplitude : 0.0f;
            KT_VERTEX& v =
                Vtx[static_cast<size_t>(i) * static_cast<size_t>(Columns) + static_cast<size_t>(j)];
            // Vertices carry only the offset: every other field is zero, so exactly one component
            // moves.
            v = KT_VERTEX{};
            // Raster x moves x or u, raster y moves y or v; with MODE set, the pixel offset is
            // turned into texture units by the span per pixel.
            if (Type == KT_OBJECT_EFF::RASX) {
                if (MODE != 0)
                    v.u = s * uPerPixel;
                else
                    v.x = s;
            } else {
                if (MODE != 0)
                    v.v = s * vPerPixel;
                else
                    v.y = s;
            }
        }
    }
}

// ---- Texture scroll ----

void HN_OBJECT_UVSCR::Init(const KT_OBJECT_EFF* record) {
    HN_OBJECT_EFF::Init(record);
    Param = {};
    Current = {};
    // Accumulated scroll starts from zero on every Init.
    OffsetU = OffsetV = 0;
    if (record == nullptr || record->ClassIndex() != KT_OBJECT_EFF::UVSCR) return;
    const auto& r = static_cast<const KT_OBJECT_UVSCR&>(*record);
    for (size_t k = 0; k < r.PARAM.size(); ++k) Param[k] = static_cast<float>(r.PARAM[k]);
}

void HN_OBJECT_UVSCR::Update() {
    Current[0] = Param[0];
    Current[1] = Param[1];
    // 50 hundredths gives 0.5 texel per step.
    Current[2] = Param[2] * 0.01f;
    Current[3] = Param[3] * 0.01f;
    // The offsets grow without bound here; they are only wrapped in Draw.
    OffsetU += Current[2];
    OffsetV += Current[3];
}

void HN_OBJECT_UVSCR::Draw(const HN_SPRITE_DRAW& req) {
    if (pRecord == nullptr || req.pSprite == nullptr || req.patternIndex < 0) return;
    const auto& patterns = req.pSprite->Patterns;
    if (static_cast<size_t>(req.patternIndex) >= patterns.size()) return;
    const int32_t bank = patterns[static_cast<size_t>(req.patternIndex)].BANK;
    // A bank outside the sprite's banks draws nothing and leaves Vtx unchanged.
    if (bank < 0 || bank >= KT_SPRITE::BANK_COUNT) return;
    const KT_TEXTURE& t = req.pSprite->Banks[static_cast<size_t>(bank)];
    // Taken before the wrap: offset 10, U 6 and width 256 give 16 / 256 = 0.0625.
    const float u = (OffsetU + Current[0]) * t.InvSizeX;
    const float v = (OffsetV + Current[1]) * t.InvSizeY;
    // With a width of 256 the offset is kept within (-512, 512).
    OffsetU = WrapOffset(OffsetU, 2.0f * t.SIZEX);
    OffsetV = WrapOffset(OffsetV, 2.0f * t.SIZEY);
    // One shared offset for all vertices shifts the texture evenly.
    for (KT_VERTEX& vtx : Vtx) {
        vtx = KT_VERTEX{};
        vtx.u = u;
        vtx.v = v;
    }
}

// ---- Aspect ----

void HN_OBJECT_ASPECT::Init(const KT_OBJECT_EFF* record) {
    HN_OBJECT_EFF::Init(record);
    Param = {};
    Current = {};
    if (record == nullptr || record->ClassIndex() != KT_OBJECT_EFF::ASPECT) return;
    const auto& r = static_cast<const KT_OBJECT_ASPECT&>(*record);
    for (size_t k = 0; k < r.PARAM.size(); ++k) Param[k] = static_cast<float>(r.PARAM[k]);
}

void HN_OBJECT_ASPECT::Update() {
    // 150 percent gives 1.5.
    Current[0] = Param[0] * 0.01f;
    Current[1] = Param[1] * 0.01f;
}

void HN_OBJECT_ASPECT::Draw(const HN_SPRITE_DRAW& req) {
    if (pRecord == nullptr || req.patternIndex < 0) return;
    HN_SPRITE_DRAW r = req;
    HN_QUAD q;
    if (!r.CornersScaled(Current[0], Current[1], q)) return;
    // Positions only; texture and colour come from the other grids.
    FillFromCorners(q, false);
}

// ---- Making and drawing ----

std::unique_ptr<HN_OBJECT_EFF> CreateObjectEff(const KT_OBJECT_EFF* record, bool plainMesh) {
    if (record == nullptr) return nullptr;
    std::unique_ptr<HN_OBJECT_EFF> e;
    if (plainMesh) {
        e = std::make_unique<HN_OBJECT_EFF>();
    } else {
        switch (record->ClassIndex()) {
            case KT_OBJECT_EFF::RASX:
            case KT_OBJECT_EFF::RASY:
                e = std::make_unique<HN_OBJECT_RAS>();
                break;
            case KT_OBJECT_EFF::UVSCR:
                e = std::make_unique<HN_OBJECT_UVSCR>();
                break;
            case KT_OBJECT_EFF::ASPECT:
                e = std::make_unique<HN_OBJECT_ASPECT>();
                break;
            default:
                // Unknown classes give null, which HnCreateObjectEffects skips.
                return nullptr;
        }
    }
    // The marker is set before Init, so even a failing Init leaves a marked object.
    e->Marker = HN_OBJECT_EFF::MARKER;
    e->Init(record);
    return e;
}

void HnCreateObjectEffects(HN_OBJECT& object) {
    const KT_OBJECT* t = object.pTemplate;
    if (t == nullptr) return;
    const KT_OBJECT_EFF* first = nullptr;
    for (const auto& e : t->Effects) {
        if (e && e->ENABLED) {
            first = e.get();
            break;
        }
    }
    if (first == nullptr) return;
    // The plain mesh always comes first, at index 0.
    object.Effects.push_back(CreateObjectEff(first, true));
    // The first enabled record is made twice: once as the plain mesh and once as its own class.
    for (const auto& e : t->Effects)
        if (e && e->ENABLED)
            if (auto made = CreateObjectEff(e.get(), false)) object.Effects.push_back(std::move(made));
}

bool HnDrawObjectEffects(KT_DEVICE& device, HN_OBJECT& object, HN_SPRITE_DRAW& req) {
    if (object.Effects.empty()) return false;
    // Up to 17 grids stay on the stack; longer lists use the heap vector.
    std::array<HN_MESH_GRID, 17> fixed;  // the plain mesh and one per stored effect, in the common case
    std::vector<HN_MESH_GRID> more;
    const size_t n = object.Effects.size();
    if (n > fixed.size()) more.resize(n);
    HN_MESH_GRID* grids = n > fixed.size() ? more.data() : fixed.data();
    for (size_t i = 0; i < n; ++i) {
        HN_OBJECT_EFF& e = *object.Effects[i];
        // An effect whose Draw returned early still contributes its previous grid.
        e.Draw(req);
        grids[i] = e.Grid();
    }
    return req.DrawMesh(device, std::span<const HN_MESH_GRID>(grids, n));
}
