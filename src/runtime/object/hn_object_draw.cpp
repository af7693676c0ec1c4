/*
 * Draws characters, their shadows and their hit areas. HnChooseSprite picks the sprite, a
 * placeholder or nothing, and HnObjectRequest turns the character into a sprite draw request in
 * screen coordinates. HnDrawObject then draws the sprite or its effects, the joint chain, and the
 * text. The tree functions walk a character and its children with WalkTree, which draws children
 * of negative child priority before their parent and positive ones after it. The fast and batched
 * path draws only plain sprites.
 */
#include "runtime/object/hn_object_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "device/kt_device.h"
#include "project/kt_font.h"
#include "project/kt_object.h"
#include "project/kt_sprite.h"
#include "project/kt_stage.h"
#include "runtime/draw/hn_text_draw.h"
#include "runtime/object/hn_joint.h"
#include "runtime/object/hn_object.h"
#include "runtime/object/hn_object_eff.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {

// A position less the truncated scroll offset, unless the character is outside of the game.
int32_t ScreenPos(float pos, float offset, bool outside) {
    // Position and offset are truncated separately, then subtracted in 64 bits and saturated:
    // position 100.7 with offset 30.9 gives 100 - 30 = 70.
    const int64_t p = TruncToInt32(pos);
    return SaturateToInt32(outside ? p : p - TruncToInt32(offset));
}

const KT_FONT* AsFont(const KT_MNG* record) {
    return (record != nullptr && record->ClassKind() == KT_KIND_FONT) ? static_cast<const KT_FONT*>(record)
                                                                      : nullptr;
}

// The flat 32-pixel square drawn in place of a missing sprite.
void DrawPlaceholder(KT_DEVICE& device, const HN_SPRITE_DRAW& req, uint32_t argb) {
    // The corners are rotated and scaled around the request's position, in the same corner order
    // as a joint quad.
    const float a = static_cast<float>(req.angle) * kHnAngleToRadians;
    const float s = static_cast<float>(req.scale) * (1.0f / 65536.0f);
    const float c = std::cos(a) * s, n = std::sin(a) * s;
    const float lx[4] = {-16, -16, 16, 16};
    const float ly[4] = {-16, 16, -16, 16};
    std::array<KT_VERTEX, 4> strip{};
    for (size_t k = 0; k < 4; ++k) {
        strip[k].x = c * lx[k] - n * ly[k] + static_cast<float>(req.x);
        strip[k].y = n * lx[k] + c * ly[k] + static_cast<float>(req.y);
        strip[k].z = req.z / 65535.0f;
        strip[k].rhw = 1.0f;
        strip[k].diffuse = argb;
        strip[k].specular = 0;
    }
    // Clearing the texture makes the square a flat colour.
    device.pTexture = nullptr;
    device.DrawPrimitives(0, 2, strip);
}

// Argument k of a character's text: a world work variable (source 64), a global flag (65) or one of
// the character's locals; an index outside its array reads 0.
int32_t TextArg(const HN_WORLD& world, const HN_OBJECT& object, int32_t source, int32_t index) {
    auto at = [](const auto& array, int32_t i) -> int32_t {
        return (i >= 0 && static_cast<size_t>(i) < array.size()) ? array[static_cast<size_t>(i)] : 0;
    };
    if (source == 64) return at(world.Work, index);
    if (source == 65) return at(world.GlobalFlag, index);
    // Any other source is itself the local's index and index is ignored: source 3 reads Locals[3],
    // and source 66 is out of range and reads 0.
    return at(object.Locals, source);
}

void DrawText(KT_DEVICE& device, HN_WORLD& world, HN_OBJECT& object, const HN_SPRITE_DRAW& req) {
    const KT_OBJECT& t = *object.pTemplate;
    // The template's font is tried first, then the world's system font; with neither, no text is
    // drawn.
    const KT_FONT* font = t.FONTGUID.As<KT_FONT>();
    if (font == nullptr) font = AsFont(world.SystemFont);
    if (font == nullptr) return;
    std::array<int32_t, KT_OBJECT::STR_COUNT> args{};
    for (size_t k = 0; k < args.size(); ++k) args[k] = TextArg(world, object, t.STRWORK[k], t.STROPT[k]);
    const bool outside = object.Has(MF_OUTSIDE_OF_GAME);
    HN_TEXT_DRAW text;
    text.pFont = font;
    // Same truncated scroll offset as ScreenPos, but the position keeps its fraction.
    text.x = object.World.x - (outside ? 0.0f : static_cast<float>(TruncToInt32(world.ScrollOffsetX)));
    text.y = object.World.y - (outside ? 0.0f : static_cast<float>(TruncToInt32(world.ScrollOffsetY)));
    text.z = req.z;
    text.angle = req.angle;
    text.scale = req.scale;
    text.blend = req.blend;
    text.filter = req.filter;
    text.address = req.address;
    text.centred = t.STRCENTER;
    text.color = req.color;
    text.addColor = req.addColor;
    text.DrawFormat(device, t.STRING, std::span<const int32_t>(args));
}

// Walks a character tree without recursion. `draw` is called for each character between its two child
// passes; `enterChild` decides whether a child is walked (and may copy depths into it).
template <typename Draw>
void WalkTree(HN_WORLD& world, HN_OBJECT& root, bool skipInactive, bool copyDepth, Draw&& draw) {
    struct Frame {
        HN_OBJECT* object;
        const KT_LLIST::NODE* node;
        int phase;  // 0: children at most 0, 1: children at least 0
    };
    // Each character sits in one child list, so a sound tree visits each once (twice for priority 0);
    // the budget stops a list that loops back on itself.
    if (root.Children.Count() == 0) {  // the common case: no walk state needed
        if (!(skipInactive && root.HasState(ST_INACTIVE))) draw(root);
        return;
    }
    // Each entered character uses one unit of budget: 4 per world object plus 64. Once the budget
    // is spent, further children are skipped without notice.
    int64_t budget = 4 * static_cast<int64_t>(std::max<int32_t>(world.Objects.Count, 0)) + 64;
    std::vector<Frame> stack;
    auto enter = [&](HN_OBJECT* o) {
        if (o == nullptr || budget-- <= 0) return;
        if (skipInactive && o->HasState(ST_INACTIVE)) return;
        stack.push_back(Frame{o, o->Children.First(), 0});
    };
    enter(&root);
    while (!stack.empty()) {
        Frame& f = stack.back();
        // Phase 0 walks the children of priority at most 0. The character is then drawn, and phase
        // 1 walks those of priority at least 0, so negative children end up beneath their parent.
        if (f.node == f.object->Children.End()) {
            if (f.phase == 0) {
                f.phase = 1;
                f.node = f.object->Children.First();
                draw(*f.object);
            } else {
                stack.pop_back();
            }
            continue;
        }
        const KT_LLIST::NODE* n = f.node;
        // The cursor is advanced before enter, because push_back may reallocate the stack and
        // invalidate f.
        f.node = n->next;
        HN_OBJECT* child = n->object;
        if (child == nullptr) continue;
        if (f.phase == 0 ? child->ChildPriority > 0 : child->ChildPriority < 0) continue;
        if (copyDepth) {
            // Children take their parent's depths before they are entered, so a whole tree sorts
            // at the root's depth.
            child->Z = f.object->Z;
            child->ShadowZ = f.object->ShadowZ;
        }
        enter(child);  // may move the stack: f is not used after this
    }
}

void DrawHitArea(KT_DEVICE& device, const HN_HITBOX& area, float dx, float dy, uint32_t argb) {
    for (int32_t i = 0; i < area.Boxes.Count; ++i) {
        const HN_BOX& b = area.Boxes.Items[i];
        const float l = b.x + dx, t = b.y + dy, r = b.x + b.w + dx, btm = b.y + b.h + dy;
        // The eight vertices form four edge pairs: top, right, bottom, left.
        const float xs[8] = {l, r, r, r, r, l, l, l};
        const float ys[8] = {t, t, t, btm, btm, btm, btm, t};
        std::array<KT_VERTEX, 8> lines{};
        for (size_t k = 0; k < 8; ++k) {
            lines[k].x = xs[k];
            lines[k].y = ys[k];
            lines[k].rhw = 1.0f;
            lines[k].diffuse = argb;
        }
        device.DrawPrimitives(2, 4, lines);
    }
}

}  // namespace

uint8_t HnColorByte(float c) {
    // NaN fails c == c and gives 0. Other values are clamped to [0, 1] and truncated, so 0.5 gives
    // 127.
    if (!(c == c)) return 0;
    return static_cast<uint8_t>(std::min(std::max(c, 0.0f), 1.0f) * 255.0f);
}

uint32_t HnColorArgb(const HN_RGBA& c) {
    // Packed alpha, red, green, blue from the high byte down.
    return (uint32_t(HnColorByte(c.a)) << 24) | (uint32_t(HnColorByte(c.r)) << 16) |
           (uint32_t(HnColorByte(c.g)) << 8) | uint32_t(HnColorByte(c.b));
}

HN_DRAW_CHOICE HnChooseSprite(const HN_OBJECT& object) {
    HN_DRAW_CHOICE out;
    if (object.pTemplate == nullptr) return out;
    const auto& list = object.pTemplate->Sprites;
    // Placeholder 0 means the template has no sprites or the record is not a sprite; placeholder 1
    // means SpriteIndex is out of range. They are drawn in different colours.
    if (list.empty()) {
        out.placeholder = 0;
        return out;
    }
    const int32_t i = object.SpriteIndex;
    if (i < 0 || static_cast<size_t>(i) >= list.size()) {
        out.placeholder = 1;
        return out;
    }
    out.sprite = list[static_cast<size_t>(i)].As<KT_SPRITE>();
    if (out.sprite == nullptr) {
        out.placeholder = 0;
        return out;
    }
    // A request of n > 0 fixes pattern n - 1 (3 gives 2); a negative request follows the
    // animation's current pattern; 0 gives -1.
    const int32_t n = object.PatternRequest;
    if (n > 0)
        out.patternIndex = n - 1;
    else if (n < 0)
        out.patternIndex = SaturateToInt32(int64_t(object.CurrentPattern) - 1);
    else
        out.patternIndex = -1;
    return out;
}

HN_SPRITE_DRAW HnObjectRequest(const HN_WORLD& world, const HN_OBJECT& object, const HN_DRAW_CHOICE& choice) {
    const bool outside = object.Has(MF_OUTSIDE_OF_GAME);
    HN_SPRITE_DRAW req;
    req.pSprite = choice.sprite;
    req.x = ScreenPos(object.World.x, world.ScrollOffsetX, outside);
    req.y = ScreenPos(object.World.y, world.ScrollOffsetY, outside);
    req.z = object.Z;
    req.angle = object.World.angle;
    req.scale = object.World.scale;
    req.blend = object.Blend;
    req.filter = object.TexFilter;
    req.address = object.TexAddress;
    req.patternIndex = choice.patternIndex;
    req.color = HnColorArgb(object.World.color);
    req.addColor = HnColorArgb(object.World.add);
    return req;
}

void HnDrawObject(KT_DEVICE& device, HN_WORLD& world, HN_OBJECT& object, const HN_DRAW_HOOKS* hooks) {
    if (object.pTemplate == nullptr || object.Has(MF_NO_RENDER)) return;
    const KT_OBJECT& t = *object.pTemplate;
    const HN_DRAW_CHOICE choice = HnChooseSprite(object);
    HN_SPRITE_DRAW req = HnObjectRequest(world, object, choice);
    if (choice.sprite != nullptr) {
        // With effects enabled, the effects draw the sprite in place of the plain draw.
        if (object.HasState(ST_EFFECT_ENABLED))
            HnDrawObjectEffects(device, object, req);
        else
            req.Draw(device);
    } else if (choice.placeholder >= 0) {
        DrawPlaceholder(device, req, choice.placeholder == 0 ? 0xFFFF0000u : 0xFF00FF00u);
    }
    // The joint chain goes after the owner's sprite, reusing its request; hooks may replace the
    // default chain drawer.
    if (object.Has(MF_ENABLE_JOINTS) && object.pJoints != nullptr) {
        if (hooks != nullptr && hooks->drawJoints)
            hooks->drawJoints(device, object, req, world.ScrollOffsetX, world.ScrollOffsetY);
        else
            HnDrawJointChain(device, object, req, world.ScrollOffsetX, world.ScrollOffsetY);
    }
    // A 3D template returns here, so it never draws text.
    if (t.ENABLE3D) {
        // Models are not drawn; only the texture state is left clean.
        device.pTexture = nullptr;
        return;
    }
    if (t.STRENABLED) DrawText(device, world, object, req);
}

void HnDrawObjectShadow(KT_DEVICE& device, HN_WORLD& world, HN_OBJECT& object) {
    const KT_STAGE* stage = world.Stage;
    if (stage == nullptr || !stage->SHADOWED || object.pTemplate == nullptr) return;
    if (!object.Has(MF_DRAW_SHADOW) || object.Has(MF_NO_RENDER)) return;
    const HN_DRAW_CHOICE choice = HnChooseSprite(object);
    if (choice.sprite == nullptr) return;
    HN_SPRITE_DRAW req = HnObjectRequest(world, object, choice);
    const bool outside = object.Has(MF_OUTSIDE_OF_GAME);
    req.x = ScreenPos(static_cast<float>(stage->SHADOWPOSX) + object.ShadowX, world.ScrollOffsetX, outside);
    req.y = ScreenPos(static_cast<float>(stage->SHADOWPOSY) + object.ShadowY, world.ScrollOffsetY, outside);
    req.z = object.ShadowZ;
    // SHADOWSCALE 50 turns 65536 into 32768.
    req.scale = SaturateToInt32(int64_t(object.World.scale) * stage->SHADOWSCALE / 100);
    req.blend = 1;
    // Only alpha comes from the stage; the RGB multipliers are zero and nothing is added.
    req.color = static_cast<uint32_t>(std::clamp(stage->SHADOWALPHA, 0, 255)) << 24;
    req.addColor = 0;
    req.Draw(device);
}

void HnDrawObjectFast(KT_DEVICE& device, HN_WORLD& world, HN_OBJECT& object) {
    // The fast path skips inactive characters and draws no placeholder, effects, joints or text.
    if (object.HasState(ST_INACTIVE) || object.Has(MF_NO_RENDER) || object.pTemplate == nullptr) return;
    const HN_DRAW_CHOICE choice = HnChooseSprite(object);
    if (choice.sprite == nullptr) return;
    HN_SPRITE_DRAW req = HnObjectRequest(world, object, choice);
    req.DrawBatched(device);
}

void HnDrawTree(KT_DEVICE& device, HN_WORLD& world, HN_OBJECT& object, const HN_DRAW_HOOKS* hooks) {
    // Inactive characters are skipped, and depths are copied down the tree.
    WalkTree(world, object, true, true, [&](HN_OBJECT& o) { HnDrawObject(device, world, o, hooks); });
}

void HnDrawShadowTree(KT_DEVICE& device, HN_WORLD& world, HN_OBJECT& object) {
    WalkTree(world, object, true, true, [&](HN_OBJECT& o) { HnDrawObjectShadow(device, world, o); });
}

void HnDrawHitTree(KT_DEVICE& device, HN_WORLD& world, HN_OBJECT& object) {
    // Hit areas include inactive characters, keep their own depths, and use the untruncated scroll
    // offset.
    const float dx = -world.ScrollOffsetX, dy = -world.ScrollOffsetY;
    WalkTree(world, object, false, false, [&](HN_OBJECT& o) {
        device.pTexture = nullptr;
        DrawHitArea(device, o.AttackArea, dx, dy, 0xFFFF0000u);
        DrawHitArea(device, o.DefenceArea, dx, dy, 0xFF00FFFFu);
    });
}
