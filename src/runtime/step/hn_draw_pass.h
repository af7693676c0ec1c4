// The world's two draw passes: the play field (stage layers with their characters, shadows and
// optimized batches, collision outlines, blur quads, field fade) into the current render target, and the
// front (outside-of-game characters around the HUD layouts, front fade, system texts) into the game
// screen. Both read the draw lists the last game step filled and change no game state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/object/hn_object_draw.h"

class KT_DEVICE;
class KT_SCROLL;
struct KT_STAGE_PRIO;
class HN_WORLD;
class HN_OBJECT;

// The Z of a draw-list entry: a character (first word 0) or a stage layer (first word non-zero). A Z
// that is not a number sorts as 0.
float HnEntryZ(const void* entry);
// True when the entry is a character.
bool HnEntryIsObject(const void* entry);
// Stable sort on descending Z: equal Z keeps list order.
void HnSortDrawList(std::vector<void*>& list);

// Each character of the list draws the previous frame's play field as one quad at its position, size
// PLAYW x PLAYH times its scale, turned by its angle. Nothing without a previous field render target.
void HnDrawBlur(KT_DEVICE& device, HN_WORLD& world, const std::vector<HN_OBJECT*>& blur);

// A tile layer through the tile-layer primitive, for the scroll controller's drawing hook: the map at
// x = trunc(controller x) + trunc(field scroll offset x) (y likewise), with the controller's Z and colour
// and the layer's DRAWFUNC and WRAPAROUND, covering the project's play field.
void HnDrawTileLayer(KT_DEVICE& device, const HN_WORLD& world, const KT_STAGE_PRIO& layer,
                     const KT_SCROLL* map, float controllerX, float controllerY, float z, uint32_t color);
// A tile layer (KIND 0) drawn from its scroll controller's map, position, Z and colour; nothing without a
// controller or while the controller hides the layer.
void HnDrawScrollLayer(KT_DEVICE& device, const HN_WORLD& world, const KT_STAGE_PRIO& layer);

void HnDrawField(HN_WORLD& world, KT_DEVICE& device, const HN_DRAW_HOOKS* hooks = nullptr);
void HnDrawFront(HN_WORLD& world, KT_DEVICE& device, const HN_DRAW_HOOKS* hooks = nullptr);
// One system text with its centre point.
struct HN_SYSTEM_TEXT {
    std::string text;
    float x = 0, y = 0;
};
// The system texts of this frame, in drawing order: while a stage layout instance exists, the continue
// and countdown texts (game over, continue state, with a first player), the game-over text (game over
// shown) and the pause text (paused). Continue and countdown are formatted through SafeFormat; game
// over and pause are shown as they stand; each is cut after 255 characters.
std::vector<HN_SYSTEM_TEXT> HnSystemTexts(const HN_WORLD& world, const HN_DRAW_HOOKS* hooks = nullptr);
// Draws them with the world's system font, centred, scale 1, angle 0, opaque white.
void HnDrawSystemTexts(HN_WORLD& world, KT_DEVICE& device, const HN_DRAW_HOOKS* hooks = nullptr);
