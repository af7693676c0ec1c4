/*
 * Lays out one line of bitmap-font text. Each character is mapped to a glyph pattern, the line's
 * width and height are summed, and the glyphs are placed as quads along the rotated baseline.
 * Quads go into a triangle-list queue that is drawn whenever the bank image changes or the queue
 * is nearly full, and once more at the end. DrawFormat formats the text through SafeFormat first
 * and then draws it.
 */
#include "runtime/draw/hn_text_draw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/safe_format.h"
#include "device/kt_device.h"
#include "project/kt_font.h"
#include "project/kt_sprite.h"
#include "runtime/draw/hn_sprite_draw.h"

int32_t HN_TEXT_DRAW::Draw(KT_DEVICE& device, std::string_view text) const {
    if (text.size() > kMaxText) text = text.substr(0, kMaxText);
    const KT_SPRITE* sprite = pFont != nullptr ? pFont->SPRITEGUID.As<KT_SPRITE>() : nullptr;
    if (sprite == nullptr) return static_cast<int32_t>(text.size());

    device.SetFilter(filter);
    device.SetBlendMode(blend);
    device.SetAddress(address);

    // The glyph pattern of each character, or null for characters the font does not draw.
    const int32_t count = static_cast<int32_t>(std::min<size_t>(sprite->Patterns.size(), INT32_MAX));
    std::vector<const KT_SPRITE_PTN*> glyphs;
    glyphs.reserve(text.size());
    float width = 0, height = 0;
    bool any = false;
    for (char ch : text) {
        // Each character passes through signed char, so bytes above 127 reach PatternIndex as
        // negative codes. A negative result skips the character, and it takes no room in the line.
        const int32_t index = pFont->PatternIndex(static_cast<int32_t>(static_cast<signed char>(ch)), count);
        if (index < 0) continue;
        const KT_SPRITE_PTN& p = sprite->Patterns[static_cast<size_t>(index)];
        glyphs.push_back(&p);
        width += spacing + p.RW;
        // Height is the tallest glyph plus lineHeight; glyphs 12 and 16 high with lineHeight 2
        // give 18.
        height = any ? std::max(height, lineHeight + p.RH) : lineHeight + p.RH;
        any = true;
    }
    const float hw = width / 2, hh = height / 2;
    const float a = static_cast<float>(angle) * kHnAngleToRadians;
    const float s = static_cast<float>(scale) * (1.0f / 65536.0f);
    const float c = std::cos(a) * s;
    const float n = std::sin(a) * s;
    float penX = x, penY = y + hh;
    if (centred) {
        penX = x - (hw * c - hh * n);
        penY = y + hh - (hw * n + hh * c);
    }

    std::vector<KT_VERTEX> queue;
    queue.reserve(kQueueVertices);
    const qel::IMAGE* current = nullptr;
    auto flush = [&] {
        if (!queue.empty()) device.DrawPrimitives(1, static_cast<int32_t>(queue.size() / 3), queue);
        queue.clear();
    };
    for (const KT_SPRITE_PTN* p : glyphs) {
        const qel::IMAGE* image = nullptr;
        if (p->BANK >= 0 && p->BANK < KT_SPRITE::BANK_COUNT) {
            image = sprite->Banks[static_cast<size_t>(p->BANK)].Image();
        }
        if (image != nullptr) {
            if (image != current) {
                flush();
                current = image;
                device.pTexture = KT_DEVICE_TEXTURE(image);
            }
            HN_QUAD q;
            HnQuadCorners(penX, penY, z, angle, scale, 1.0f, 1.0f, *p, color, addColor, q);
            queue.insert(queue.end(), {q[0], q[1], q[2], q[2], q[1], q[3]});
            // The queue is flushed once it holds 1018 vertices or more, and each glyph adds 6, so
            // it never passes 1023 and stays within the 1024 reserved.
            if (static_cast<int32_t>(queue.size()) >= kQueueFlush) flush();
        }
        // A glyph whose bank has no image is not drawn but keeps its place in the line.
        const float advance = spacing + p->RW;
        // The pen moves along the rotated, scaled x axis by spacing plus the glyph's width.
        penX += advance * c;
        penY += advance * n;
    }
    flush();
    return 0;
}

int32_t HN_TEXT_DRAW::DrawFormat(KT_DEVICE& device, std::string_view format,
                                 std::span<const int32_t> args) const {
    return Draw(device, SafeFormat(format, args, kMaxText));
}

int32_t HN_TEXT_DRAW::DrawFormat(KT_DEVICE& device, std::string_view format,
                                 std::initializer_list<int32_t> args) const {
    return DrawFormat(device, format, std::span<const int32_t>(args.begin(), args.size()));
}
