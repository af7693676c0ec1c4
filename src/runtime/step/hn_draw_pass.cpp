#include "runtime/step/hn_draw_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "data/safe_format.h"
#include "device/kt_device.h"
#include "platform/render/render_texture.h"
#include "project/kt_font.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_stage.h"
#include "runtime/draw/hn_fade_draw.h"
#include "runtime/draw/hn_text_draw.h"
#include "runtime/draw/hn_tile_draw.h"
#include "runtime/hud/hn_layout.h"
#include "runtime/object/hn_object.h"
#include "runtime/stage/hn_scroll.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {

constexpr size_t kSystemTextMax = 255;

// The world's first player's remaining continues; false when there is no first player.
bool FirstPlayerContinues(const HN_WORLD& world, int32_t& continues) {
    if (world.Players.Count <= 0 || world.Players[0] == nullptr) return false;
    continues = world.PlayerContinues(0);
    return true;
}

bool Blurs(const HN_OBJECT& o) {
    return o.pTemplate != nullptr && o.pTemplate->ENABLEBLUR && !o.Has(MF_NO_RENDER);
}

// One character list of the front pass: trees, and blurring characters gathered.
void DrawCharacters(KT_DEVICE& device, HN_WORLD& world, const std::vector<void*>& list,
                    std::vector<HN_OBJECT*>& blur, const HN_DRAW_HOOKS* hooks) {
    for (void* entry : list) {
        if (entry == nullptr || !HnEntryIsObject(entry)) continue;
        auto* o = static_cast<HN_OBJECT*>(entry);
        HnDrawTree(device, world, *o, hooks);
        if (Blurs(*o)) blur.push_back(o);
    }
}

// A tile layer's optimized characters as one triangle list, the batch closed before and after so that
// batches never mix layers.
void DrawFastList(KT_DEVICE& device, HN_WORLD& world, KT_STAGE_PRIO& layer) {
    device.BeginBatch();
    for (int32_t i = 0; i < layer.FastList.Count; ++i)
        if (HN_OBJECT* o = layer.FastList.Items[i]; o != nullptr) HnDrawObjectFast(device, world, *o);
    device.EndBatch();
}

// A draw-list entry with its sort key.
struct KEYED_ENTRY {
    uint32_t key;
    void* entry;
};

// Up to this many entries are sorted by insertion; longer lists by radix.
constexpr size_t kInsertionSortMax = 32;

// Two scratch lists per thread that only grow, so sorting a list of steady length allocates nothing.
std::vector<KEYED_ENTRY>& DrawListScratch(int which, size_t n) {
    thread_local std::array<std::vector<KEYED_ENTRY>, 2> scratch;
    std::vector<KEYED_ENTRY>& v = scratch[static_cast<size_t>(which)];
    if (v.size() < n) v.resize(std::max(n, 2 * v.size()));
    return v;
}

// An entry's Z as an unsigned key whose ascending order is the descending order of the Z. Equal Z give
// equal keys: both zeros are one key, and a Z that is not a number or a null entry (skipped by the
// passes) sorts as 0.
uint32_t DrawListKey(const void* entry) {
    float z = entry == nullptr ? 0.0f : HnEntryZ(entry);
    if (z == 0.0f) z = 0.0f;  // -0 compares equal to +0
    uint32_t bits = 0;
    std::memcpy(&bits, &z, sizeof bits);
    // Flipping the sign bit of a positive float and every bit of a negative one orders the bit patterns
    // like the numbers; the complement turns that order round.
    const uint32_t ascending = (bits & 0x80000000u) != 0 ? ~bits : (bits | 0x80000000u);
    return ~ascending;
}

const KEYED_ENTRY* InsertionSort(std::vector<KEYED_ENTRY>& keyed, size_t n) {
    for (size_t i = 1; i < n; ++i) {
        const KEYED_ENTRY e = keyed[i];
        size_t j = i;
        for (; j > 0 && keyed[j - 1].key > e.key; --j) keyed[j] = keyed[j - 1];
        keyed[j] = e;
    }
    return keyed.data();
}

// Least significant byte first, each pass stable; a byte that every key shares needs no pass.
const KEYED_ENTRY* RadixSort(std::vector<KEYED_ENTRY>& keyed, size_t n) {
    std::array<std::array<uint32_t, 256>, 4> counts{};
    for (size_t i = 0; i < n; ++i) {
        const uint32_t k = keyed[i].key;
        ++counts[0][k & 0xFFu];
        ++counts[1][(k >> 8) & 0xFFu];
        ++counts[2][(k >> 16) & 0xFFu];
        ++counts[3][k >> 24];
    }
    KEYED_ENTRY* from = keyed.data();
    KEYED_ENTRY* to = DrawListScratch(1, n).data();
    for (uint32_t pass = 0; pass < 4; ++pass) {
        const uint32_t shift = 8 * pass;
        std::array<uint32_t, 256>& count = counts[pass];
        if (count[(from[0].key >> shift) & 0xFFu] == n) continue;
        uint32_t at = 0;
        for (uint32_t& c : count) {
            const uint32_t here = c;
            c = at;
            at += here;
        }
        for (size_t i = 0; i < n; ++i) to[count[(from[i].key >> shift) & 0xFFu]++] = from[i];
        std::swap(from, to);
    }
    return from;
}

}  // namespace

bool HnEntryIsObject(const void* entry) {
    int32_t first = 0;
    std::memcpy(&first, entry, sizeof first);
    return first == 0;
}

float HnEntryZ(const void* entry) {
    const float z = HnEntryIsObject(entry) ? static_cast<const HN_OBJECT*>(entry)->Z
                                           : static_cast<const KT_STAGE_PRIO*>(entry)->TileZ;
    return std::isnan(z) ? 0.0f : z;
}

void HnSortDrawList(std::vector<void*>& list) {
    const size_t n = list.size();
    if (n < 2) return;
    // The list holds up to a pool of characters and is sorted every frame, so each entry's Z is read
    // once (not once per comparison) and the entries are ordered by an integer key: the stable
    // descending order by Z is the stable ascending order by key.
    std::vector<KEYED_ENTRY>& keyed = DrawListScratch(0, n);
    bool ordered = true;
    for (size_t i = 0; i < n; ++i) {
        keyed[i] = {DrawListKey(list[i]), list[i]};
        ordered = ordered && (i == 0 || keyed[i - 1].key <= keyed[i].key);
    }
    // Drawn again without a step between, or all at one Z: nothing to move.
    if (ordered) return;
    const KEYED_ENTRY* sorted = n <= kInsertionSortMax ? InsertionSort(keyed, n) : RadixSort(keyed, n);
    for (size_t i = 0; i < n; ++i) list[i] = sorted[i].entry;
}

void HnDrawBlur(KT_DEVICE& device, HN_WORLD& world, const std::vector<HN_OBJECT*>& blur) {
    if (blur.empty() || device.pRenderTargetPrev == nullptr || world.Project == nullptr) return;
    const float hw = static_cast<float>(world.Project->PLAYW) / 2.0f;
    const float hh = static_cast<float>(world.Project->PLAYH) / 2.0f;
    const float lx[4] = {-hw, -hw, hw, hw};
    const float ly[4] = {-hh, hh, -hh, hh};
    const float tu[4] = {0, 0, 1, 1};
    const float tv[4] = {0, 1, 0, 1};
    for (HN_OBJECT* o : blur) {
        const float a = static_cast<float>(o->World.angle) * kHnAngleToRadians;
        const float s = static_cast<float>(o->World.scale) * (1.0f / 65536.0f);
        const float c = std::cos(a) * s, n = std::sin(a) * s;
        const float x = static_cast<float>(TruncToInt32(o->World.x)),
                    y = static_cast<float>(TruncToInt32(o->World.y));
        std::array<KT_VERTEX, 4> strip{};
        for (size_t k = 0; k < 4; ++k) {
            strip[k].x = c * lx[k] - n * ly[k] + x;
            strip[k].y = n * lx[k] + c * ly[k] + y;
            strip[k].z = 1.0f / 65535.0f;
            strip[k].rhw = 1.0f;
            strip[k].diffuse = HnColorArgb(o->World.color);
            strip[k].specular = HnColorArgb(o->World.add);
            strip[k].u = tu[k];
            strip[k].v = tv[k];
        }
        device.SetFilter(o->TexFilter);
        device.SetBlendMode(o->Blend);
        device.SetAddress(o->TexAddress);
        device.pTexture =
            KT_DEVICE_TEXTURE(static_cast<const plat::Texture*>(device.pRenderTargetPrev.get()));
        device.DrawPrimitives(0, 2, strip);
    }
}

void HnDrawTileLayer(KT_DEVICE& device, const HN_WORLD& world, const KT_STAGE_PRIO& layer,
                     const KT_SCROLL* map, float controllerX, float controllerY, float z, uint32_t color) {
    if (map == nullptr || world.Project == nullptr) return;
    HN_TILE_DRAW tiles;
    tiles.pScroll = map;
    // Summed as 64-bit integers: two large truncated values cannot overflow.
    tiles.x = static_cast<float>(int64_t(TruncToInt32(controllerX)) + TruncToInt32(world.ScrollOffsetX));
    tiles.y = static_cast<float>(int64_t(TruncToInt32(controllerY)) + TruncToInt32(world.ScrollOffsetY));
    tiles.z = z;
    tiles.color = color;
    tiles.blend = layer.DRAWFUNC;
    tiles.wrap = layer.WRAPAROUND;
    tiles.Draw(device, world.Project->PLAYW, world.Project->PLAYH);
}

void HnDrawScrollLayer(KT_DEVICE& device, const HN_WORLD& world, const KT_STAGE_PRIO& layer) {
    const HN_SCROLL* s = layer.pScroll;
    if (layer.KIND != 0 || s == nullptr || s->Visible == 0) return;
    HnDrawTileLayer(device, world, layer, s->Map, s->X, s->Y, s->Z, s->Color);
}

void HnDrawField(HN_WORLD& world, KT_DEVICE& device, const HN_DRAW_HOOKS* hooks) {
    std::vector<HN_OBJECT*> blur;
    if (world.DrawEnabled && world.Stage != nullptr) {
        // A stage without shadows lets no character draw one, so its layers skip the shadow walk. The
        // walk's only other effect, copying depths into the children, is the character walk's too:
        // every character of a layer's list is also in the field list, each tree is walked there.
        const bool shadows = world.Stage->SHADOWED;
        HnSortDrawList(world.FieldList);
        for (void* entry : world.FieldList) {
            if (entry == nullptr) continue;
            if (HnEntryIsObject(entry)) {
                auto* o = static_cast<HN_OBJECT*>(entry);
                HnDrawTree(device, world, *o, hooks);
                if (Blurs(*o)) blur.push_back(o);
                continue;
            }
            auto& layer = *static_cast<KT_STAGE_PRIO*>(entry);
            if (layer.KIND == 0 && layer.pScroll != nullptr && layer.pScroll->Visible != 0) {
                if (hooks != nullptr && hooks->drawScrollLayer)
                    hooks->drawScrollLayer(device, world, layer);
                else
                    HnDrawScrollLayer(device, world, layer);
            }
            DrawFastList(device, world, layer);
            if (!shadows) continue;
            // A character without children that draws no shadow needs no walk.
            for (int32_t i = 0; i < layer.NormalList.Count; ++i)
                if (HN_OBJECT* o = layer.NormalList.Items[i];
                    o != nullptr && (o->Children.Count() != 0 || o->Has(MF_DRAW_SHADOW)))
                    HnDrawShadowTree(device, world, *o);
        }
        if (world.Project != nullptr && world.Project->TestPlay.HitDisplayVar != 0) {
            for (void* entry : world.FieldList)
                if (entry != nullptr && HnEntryIsObject(entry))
                    HnDrawHitTree(device, world, *static_cast<HN_OBJECT*>(entry));
        }
    }
    HnDrawBlur(device, world, blur);
    HnDrawFade(device, world.FieldFade);
}

void HnDrawFront(HN_WORLD& world, KT_DEVICE& device, const HN_DRAW_HOOKS* hooks) {
    std::vector<HN_OBJECT*> blur;
    HnSortDrawList(world.FrontList);
    HnSortDrawList(world.FrontBackList);
    DrawCharacters(device, world, world.FrontBackList, blur, hooks);
    for (int32_t i = 0; i < world.Layouts.Count; ++i) {
        HN_LAYOUT* layout = world.Layouts.Items[i];
        if (layout == nullptr) continue;
        if (hooks != nullptr && hooks->drawLayout)
            hooks->drawLayout(device, *layout);
        else
            layout->Draw(device);
    }
    DrawCharacters(device, world, world.FrontList, blur, hooks);
    HnDrawBlur(device, world, blur);
    HnDrawFade(device, world.FrontFade);
    HnDrawSystemTexts(world, device, hooks);
}

std::vector<HN_SYSTEM_TEXT> HnSystemTexts(const HN_WORLD& world, const HN_DRAW_HOOKS* hooks) {
    std::vector<HN_SYSTEM_TEXT> out;
    if (world.Layout == nullptr || world.Project == nullptr) return out;
    const KT_PROJECT& p = *world.Project;
    float cx = 0, cy = 0;
    if (p.SCRCENTER) {
        const float w = static_cast<float>(p.SCREENW) / 2.0f, h = static_cast<float>(p.SCREENH) / 2.0f;
        cx = p.PORTRAIT ? h : w;
        cy = p.PORTRAIT ? w : h;
    } else {
        cx = static_cast<float>(world.PlayRect.x) + static_cast<float>(world.PlayRect.w) / 2.0f;
        cy = static_cast<float>(world.PlayRect.y) + static_cast<float>(world.PlayRect.h) / 2.0f;
    }
    auto cut = [](std::string_view s) {
        return std::string(s.substr(0, std::min(s.size(), kSystemTextMax)));
    };
    if (world.GameOverActive && world.GameOverState == 1) {
        int32_t continues = 0;
        const bool hooked = hooks != nullptr && hooks->firstPlayerContinues;
        const bool hasPlayer =
            hooked ? hooks->firstPlayerContinues(continues) : FirstPlayerContinues(world, continues);
        if (hasPlayer) {
            out.push_back({SafeFormat(p.CONTINUE, {continues}, kSystemTextMax), cx, cy - 20});
            out.push_back({SafeFormat(p.COUNTDOWN, {world.GameOverTimer / 60}, kSystemTextMax), cx, cy + 20});
        }
    } else if (world.GameOverActive && world.GameOverState == 2) {
        out.push_back({cut(p.GAMEOVER), cx, cy});
    }
    if (world.Paused) out.push_back({cut(p.PAUSE), cx, cy});
    return out;
}

void HnDrawSystemTexts(HN_WORLD& world, KT_DEVICE& device, const HN_DRAW_HOOKS* hooks) {
    const std::vector<HN_SYSTEM_TEXT> texts = HnSystemTexts(world, hooks);
    if (texts.empty()) return;
    HN_TEXT_DRAW draw;
    draw.pFont = (world.SystemFont != nullptr && world.SystemFont->ClassKind() == KT_KIND_FONT)
                     ? static_cast<const KT_FONT*>(world.SystemFont)
                     : nullptr;
    draw.centred = true;
    draw.blend = 1;
    for (const HN_SYSTEM_TEXT& t : texts) {
        draw.x = t.x;
        draw.y = t.y;
        draw.Draw(device, t.text);
    }
}
