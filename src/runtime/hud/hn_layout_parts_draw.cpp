// The drawing of the plain HUD parts (texts, the play field, the first player's values, the power-up
// panel, variables) and of the weapon icons, with the HUD's text helpers.
#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "data/safe_format.h"
#include "device/kt_device.h"
#include "platform/render/render_texture.h"
#include "project/kt_font.h"
#include "project/kt_layout.h"
#include "project/kt_player.h"
#include "project/kt_sprite.h"
#include "runtime/draw/hn_text_draw.h"
#include "runtime/hud/hn_layout.h"
#include "runtime/hud/hn_layout_parts.h"
#include "runtime/object/hn_object.h"
#include "runtime/player/hn_hud_player.h"

namespace {

// World variables and global flags share this bound for the part's OPTION index.
constexpr int32_t kGlobalWorks = HN_WORLD::WORK_COUNT;

// A sprite pattern of the HUD at (x, y): Z 100, unturned, unscaled. Returns the drawn pattern's width
// (truncated), 0 when the pattern does not exist.
int32_t DrawIcon(KT_DEVICE& device, const KT_SPRITE* sprite, int32_t patternIndex, int64_t x, int64_t y,
                 uint32_t color, int32_t blend) {
    if (sprite == nullptr) return 0;
    HN_SPRITE_DRAW draw;
    draw.pSprite = sprite;
    draw.patternIndex = patternIndex;
    // The callers add a 64-bit offset to the origin, so positions are clamped into int32 before
    // they are drawn.
    draw.x = static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
    draw.y = static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
    draw.z = kHudZ;
    draw.angle = 0;
    draw.scale = 65536;
    draw.blend = blend;
    draw.color = color;
    draw.addColor = 0;
    draw.Draw(device);
    // pPattern is read after Draw, and null there means the pattern index did not resolve.
    if (draw.pPattern == nullptr) return 0;
    const float w = draw.pPattern->RW;
    // The comparison fails only for NaN, which gives 0; huge widths are clamped before the
    // truncation to an integer.
    return w == w ? static_cast<int32_t>(std::clamp(w, -65536.0f, 65536.0f)) : 0;
}

// A text part of the first player's value (score, lives, bombs, combo): the format with that value.
void DrawValue(KT_DEVICE& device, const HN_LAYOUT& layout, const KT_LAYOUT_PARTS& part, const KT_REF& font,
               const char* format, int32_t value) {
    // The format comes from the callers as a fixed literal with one integer, and the output stops
    // at kMaxText characters.
    HnDrawLayoutText(device, layout.PartFont(font), static_cast<float>(part.RECTX),
                     static_cast<float>(part.RECTY), part.COLOR, HnLayoutBlendFor(part.COLOR),
                     SafeFormat(format, {value}, HN_LAYOUT::kMaxText));
}

// The value a WORK part shows: a world variable (16), a global flag (17), a local variable of the first
// player's ship (0..15, and 18..65 for locals 16..63); 0 for anything else.
int32_t WorkValue(const HN_LAYOUT& layout, const KT_LAYOUT_WORK& part, const HN_HUD_PLAYER* player) {
    const int32_t work = part.WORKNO, option = part.OPTION;
    const HN_WORLD& world = *layout.World;
    // Both world arrays are indexed by OPTION, and an OPTION outside 0..kGlobalWorks - 1 shows 0.
    if (work == 16 || work == 17) {
        if (option < 0 || option >= kGlobalWorks) return 0;
        return work == 16 ? world.Work[static_cast<size_t>(option)]
                          : world.GlobalFlag[static_cast<size_t>(option)];
    }
    int32_t local = -1;
    if (work >= 0 && work <= 15) local = work;
    // WORKNO 16 and 17 are taken by the world values above, so 18..65 map to locals 16..63; for
    // example WORKNO 20 reads local 18.
    if (work >= 18 && work <= 65) local = work - 2;
    // The mapped index is still checked against the object's LOCALS count, and without a ship the
    // value is 0.
    if (local < 0 || local >= HN_OBJECT::LOCALS || player == nullptr || player->Ship == nullptr) return 0;
    return player->Ship->Locals[static_cast<size_t>(local)];
}

// The play field: the field render target the field pass has just filled, in the MAIN rectangle moved
// by the world's shake.
void DrawMain(KT_DEVICE& device, const HN_LAYOUT& layout, const KT_LAYOUT_PARTS& part) {
    // Without a field render target the play field is not drawn at all.
    if (!device.pRenderTarget) return;
    // The shake is in hundredths of a pixel: ShakeX 250 moves the field 2.5 pixels right.
    const float x = static_cast<float>(part.RECTX) + static_cast<float>(layout.World->ShakeX) * 0.01f;
    const float y = static_cast<float>(part.RECTY) + static_cast<float>(layout.World->ShakeY) * 0.01f;
    const float w = static_cast<float>(part.RECTW), h = static_cast<float>(part.RECTH);
    const float xs[4] = {x, x, x + w, x + w};
    const float ys[4] = {y, y + h, y, y + h};
    const float us[4] = {0, 0, 1, 1};
    const float vs[4] = {0, 1, 0, 1};
    std::array<KT_VERTEX, 4> strip{};
    for (size_t i = 0; i < 4; ++i) {
        strip[i].x = xs[i];
        strip[i].y = ys[i];
        strip[i].z = kHudZ / 65535.0f;
        strip[i].rhw = 1.0f;
        strip[i].diffuse = part.COLOR;
        strip[i].specular = 0;
        strip[i].u = us[i];
        strip[i].v = vs[i];
    }
    device.SetBlendMode(0);
    device.SetFilter(0);
    device.pTexture = KT_DEVICE_TEXTURE(static_cast<const plat::Texture*>(device.pRenderTarget.get()));
    // The usual layout shows the field unscaled and untinted: a block copy gives the same pixels.
    if (part.COLOR == 0xFFFFFFFFu && device.CopyRenderTexture(*device.pRenderTarget, x, y, w, h)) return;
    device.DrawPrimitives(0, 2, strip);
}

// The power-up panel of the first player, one icon after the other.
void DrawPow(KT_DEVICE& device, const HN_LAYOUT& layout, const KT_LAYOUT_POW& part,
             const HN_HUD_PLAYER* player) {
    if (player == nullptr || player->Record == nullptr) return;
    const KT_PLAYER& record = *player->Record;
    const KT_SPRITE* sprite = record.POWSPRITE.As<KT_SPRITE>();
    if (sprite == nullptr) return;
    // A panel part bound to a player record draws only while that record is the first player's.
    if (part.SPRITEGUID.Raw() != nullptr && part.SPRITEGUID.Raw() != &record) return;
    int64_t s = 0;
    for (size_t i = 0; i < record.Pows.size(); ++i) {
        const KT_PLAYER_POW& entry = record.Pows[i];
        // Entries that would change nothing show the record's base pattern in place of their own.
        const int64_t number = layout.PanelEntryUsable(entry) ? entry.PTNNO : record.BASEPTNNO;
        const auto index = static_cast<int32_t>(std::clamp<int64_t>(number - 1, INT32_MIN, INT32_MAX));
        // The entry under the player's PowCursor gets COLOR1, and every other entry gets COLOR0.
        const uint32_t color = static_cast<int64_t>(i) == player->PowCursor ? record.COLOR1 : record.COLOR0;
        // Each icon starts where the previous one's width ended; a missing pattern adds 0, so the
        // next icon takes its place.
        s += DrawIcon(device, sprite, index, int64_t{part.RECTX} + s, part.RECTY, color, 1);
    }
}

}  // namespace

void HnDrawLayoutText(KT_DEVICE& device, const KT_FONT* font, float x, float y, uint32_t color, int32_t blend,
                      std::string_view prepared) {
    if (font == nullptr) return;
    HN_TEXT_DRAW text;
    text.pFont = font;
    text.x = x;
    text.y = y;
    text.z = kHudZ;
    text.color = color;
    text.blend = blend;
    // The text goes in with an empty argument list, so no directive in it can read an argument.
    text.DrawFormat(device, prepared, {});
}

void HnDrawLayoutPart(KT_DEVICE& device, HN_LAYOUT& layout, KT_LAYOUT_PARTS& part,
                      const HN_HUD_PLAYER* player) {
    const auto x = static_cast<float>(part.RECTX), y = static_cast<float>(part.RECTY);
    switch (part.ClassIndex()) {
        case KT_LAYOUT_PARTS::TEXT: {
            const auto& text = static_cast<const KT_LAYOUT_TEXT&>(part);
            HnDrawLayoutText(device, layout.PartFont(text.FONTGUID), x, y, part.COLOR,
                             HnLayoutBlendFor(part.COLOR),
                             std::string_view(text.STRING).substr(0, HN_LAYOUT::kMaxText));
            break;
        }
        case KT_LAYOUT_PARTS::MAIN:
            DrawMain(device, layout, part);
            break;
        case KT_LAYOUT_PARTS::SCORE:
            if (player != nullptr)
                DrawValue(device, layout, part, static_cast<const KT_LAYOUT_FONTSPRITE&>(part).FONTGUID,
                          "%08d", player->Score);
            break;
        case KT_LAYOUT_PARTS::LEFT:
            if (player != nullptr)
                DrawValue(device, layout, part, static_cast<const KT_LAYOUT_FONTSPRITE&>(part).FONTGUID,
                          "%02d", player->Lives);
            break;
        case KT_LAYOUT_PARTS::BOMB:
            if (player != nullptr)
                DrawValue(device, layout, part, static_cast<const KT_LAYOUT_FONTSPRITE&>(part).FONTGUID,
                          "%02d", player->Bombs);
            break;
        case KT_LAYOUT_PARTS::POW:
            DrawPow(device, layout, static_cast<const KT_LAYOUT_POW&>(part), player);
            break;
        case KT_LAYOUT_PARTS::COMBO: {
            const auto& combo = static_cast<const KT_LAYOUT_COMBO&>(part);
            // With SUPPRESS2 set, a combo of 0 or 1 is hidden.
            if (player != nullptr && !(combo.SUPPRESS2 && player->Combo < 2))
                DrawValue(device, layout, part, combo.FONTGUID, "%03d", player->Combo);
            break;
        }
        case KT_LAYOUT_PARTS::WORK: {
            const auto& work = static_cast<const KT_LAYOUT_WORK&>(part);
            HnDrawLayoutText(device, layout.PartFont(work.FONTGUID), x, y, part.COLOR,
                             HnLayoutBlendFor(part.COLOR),
                             SafeFormat(work.STRING, {WorkValue(layout, work, player)}, HN_LAYOUT::kMaxText));
            break;
        }
        default:  // SCREEN and SHOPITEM draw nothing; SPRITE, GAUGE, RANKING, WEAPON draw elsewhere
            break;
    }
}

void HN_LAYOUT::DrawWeapons(KT_DEVICE& device, const KT_LAYOUT_WEAPON& part, const HN_HUD_PLAYER* player) {
    if (player == nullptr || player->Record == nullptr) return;
    const KT_SPRITE* sprite = part.WEAPONGUID.As<KT_SPRITE>();
    if (sprite == nullptr) return;
    if (part.SPRITEGUID.Raw() != nullptr && part.SPRITEGUID.Raw() != player->Record) return;
    // WEAPONKIND selects the weapon row and is bounded by the player's row count.
    if (part.WEAPONKIND < 0 || part.WEAPONKIND >= HN_HUD_PLAYER::kRows) return;
    const HN_HUD_WEAPON_ROW& row = player->Weapons[static_cast<size_t>(part.WEAPONKIND)];
    int64_t s = 0;
    // The loop stops at the smallest of the part's slot count, the shown limit and the row's
    // weapon count.
    for (int32_t i = 0; i < KT_LAYOUT_WEAPON::WEAPONS && i < HN_HUD_WEAPON_ROW::kShown && i < row.Count;
         ++i) {
        const auto w = static_cast<size_t>(i);
        // 0 not acquired, 1 not selected, 2 selected.
        const size_t state = row.Skip[w] && row.Level[w] == 0 ? 0 : (i == row.Current ? 2 : 1);
        const uint32_t colors[3] = {part.COLOR0, part.COLOR1, part.COLOR2};
        const uint32_t color = colors[state];
        // INDEXTABLE rows 0 to 2 hold a 1-based pattern number for each state, and rows 3 and 4
        // hold position offsets.
        const int64_t number = part.INDEXTABLE[state][w];
        int64_t x = int64_t{part.RECTX} + s, y = part.RECTY;
        // With POSENABLED each icon is placed by the table relative to the part origin, and the
        // running width is not used for placement.
        if (part.POSENABLED) {
            x = int64_t{part.RECTX} + part.INDEXTABLE[3][w];
            y = int64_t{part.RECTY} + part.INDEXTABLE[4][w];
        }
        const auto index = static_cast<int32_t>(std::clamp<int64_t>(number - 1, INT32_MIN, INT32_MAX));
        s += DrawIcon(device, sprite, index, x, y, color, HnLayoutBlendFor(color));
    }
}

int32_t HnParseDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
    if (negative) value = -value;
    // For example "  -42abc" gives -42, and "99999999999" gives INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string HnFormatText(std::string_view format, std::string_view text, size_t maxLength) {
    bool used = false;
    // "%" ['-'] [width] ['.' precision] 's', once; anything else is printed as it stands.
    return SafeFormatWalk(
        format, maxLength, [&](std::string_view f, size_t percent, std::string& out) -> size_t {
            // The callback gets the format and the position of a '%', and returns the index just
            // past the directive it consumed, or 0 to hand the directive back unconsumed.
            size_t j = percent + 1;
            bool left = false;
            if (j < f.size() && f[j] == '-') {
                left = true;
                ++j;
            }
            size_t width = 0, precision = std::numeric_limits<size_t>::max();
            for (; j < f.size() && f[j] >= '0' && f[j] <= '9'; ++j)
                width = std::min(width * 10 + static_cast<size_t>(f[j] - '0'), maxLength);
            if (j < f.size() && f[j] == '.') {
                // A '.' without digits gives precision 0, so "%.s" shows none of the text.
                precision = 0;
                for (++j; j < f.size() && f[j] >= '0' && f[j] <= '9'; ++j)
                    precision = std::min(precision * 10 + static_cast<size_t>(f[j] - '0'), maxLength);
            }
            // Once a "%s" has been used, any later directive, and any run that does not end in
            // 's', is handed back.
            if (used || j >= f.size() || f[j] != 's') return 0;
            used = true;
            // For example "%-6.3s" with ABCDE shows ABC followed by three spaces.
            const std::string_view shown = text.substr(0, std::min(text.size(), precision));
            const size_t pad = width > shown.size() ? width - shown.size() : 0;
            if (!left) out.append(pad, ' ');
            out.append(shown);
            if (left) out.append(pad, ' ');
            return j + 1;
        });
}
