// The run-time parts of a HUD layout: one per record part (MAIN, TEXT, SCORE... as a plain part; the
// SPRITE and GAUGE parts with their animation cursors), and the per-kind drawing of the plain parts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/draw/hn_sprite_draw.h"
#include "runtime/object/hn_anim.h"

// The depth of everything a HUD layout draws.
inline constexpr float kHudZ = 100.0f;

class KT_DEVICE;
class KT_FONT;
class KT_LAYOUT_PARTS;
class KT_LAYOUT_SPRITE;
class KT_LAYOUT_GAUGE;
class HN_LAYOUT;
struct HN_HUD_PLAYER;

class HN_LAYOUT_PARTS {
public:
    HN_LAYOUT_PARTS(HN_LAYOUT& layout, KT_LAYOUT_PARTS& record);
    virtual ~HN_LAYOUT_PARTS() = default;
    HN_LAYOUT_PARTS(const HN_LAYOUT_PARTS&) = delete;
    HN_LAYOUT_PARTS& operator=(const HN_LAYOUT_PARTS&) = delete;

    // Base: nothing.
    virtual void Init() {}
    virtual void Update() {}
    virtual void Draw(KT_DEVICE&) {}

    HN_LAYOUT* Layout;
    int32_t Kind;             // the record part's INDEX
    KT_LAYOUT_PARTS* Record;  // the record part
};

// Pattern PTNNO (or animation -PTNNO-1) of the part's sprite at the part's origin.
class HN_LAYOUT_SPRITE : public HN_LAYOUT_PARTS {
public:
    using HN_LAYOUT_PARTS::HN_LAYOUT_PARTS;
    void Init() override;
    void Update() override;
    void Draw(KT_DEVICE& device) override;

    int32_t Pattern = 0;  // 1-based, 0 none
    HN_ANIM Anim;
    KT_LAYOUT_SPRITE* Sprite = nullptr;  // the record part when it is a sprite part
};

// A gauge of the first player, of the world's gauge character or of the first ship's life.
class HN_LAYOUT_GAUGE : public HN_LAYOUT_PARTS {
public:
    using HN_LAYOUT_PARTS::HN_LAYOUT_PARTS;
    void Init() override;
    void Update() override;
    void Draw(KT_DEVICE& device) override;

    int32_t FillPattern = 0, FramePattern = 0;  // 1-based, 0 none
    HN_ANIM FillAnim, FrameAnim;
    KT_LAYOUT_GAUGE* Gauge = nullptr;  // the record part when it is a gauge part
    float Value = 0;                   // the gauge's fraction (not clamped)
    bool Shown = false;
};

// ---- Drawing helpers shared by the layout (hn_layout_parts_draw.cpp) ----

// Blend kind for a colour: 1 (alpha) when its alpha byte is below 0xFF, else 0.
int32_t HnLayoutBlendFor(uint32_t argb);

// The fill quad of a sprite gauge cut by DIR (0 right edge moves, 1 left edge, 2 bottom edge, 3 top edge;
// other values no cut) at fraction v, positions and texture coordinates alike. Corners in the order
// top-left, bottom-left, top-right, bottom-right.
void HnCutGaugeQuad(HN_QUAD& quad, int32_t dir, float v);
// The rectangle of a gauge drawn without a sprite, cut by DIR: 0 right edge at x + w v; 1 left edge at
// x + w - w v; 2 top edge at y + h - h v; 3 bottom edge at y + h v; other values the full rectangle.
struct HN_GAUGE_RECT {
    float left = 0, top = 0, right = 0, bottom = 0;
};
HN_GAUGE_RECT HnGaugeRect(float x, float y, float w, float h, int32_t dir, float v);

// An untextured quad from (left, top) to (right, bottom) at Z 100 with the blend kind.
void HnDrawLayoutRect(KT_DEVICE& device, float left, float top, float right, float bottom, uint32_t color,
                      uint32_t addColor, int32_t blend);

// The plain parts' drawing, by kind: TEXT, MAIN, SCORE, LEFT, BOMB, POW, COMBO and WORK. `player` is the
// first player as the HUD sees it, or null.
void HnDrawLayoutPart(KT_DEVICE& device, HN_LAYOUT& layout, KT_LAYOUT_PARTS& part,
                      const HN_HUD_PLAYER* player);

// One HUD text: the prepared text used as a format with no arguments (so "%%" shows one percent sign and
// any other directive stands as it is), drawn in the font (nothing without one) at (x, y), Z 100,
// unscaled, not centred.
void HnDrawLayoutText(KT_DEVICE& device, const KT_FONT* font, float x, float y, uint32_t color, int32_t blend,
                      std::string_view prepared);
// A format with one text argument, never handed to printf: "%%" and "%s" with optional flag '-', width
// and precision are understood (the width and precision capped at the output limit); anything else is
// printed as it stands. Only the first "%s" takes the text; a later one is printed literally.
std::string HnFormatText(std::string_view format, std::string_view text, size_t maxLength);
// A decimal number at the start of the text (leading blanks and a sign allowed), as atoi reads it but
// saturated to 32 bits; 0 when there is none.
int32_t HnParseDecimal(std::string_view text);
