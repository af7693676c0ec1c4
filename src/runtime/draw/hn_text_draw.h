// The text draw request: one line of text in a bitmap font (a sprite whose patterns are the glyphs),
// rotated and scaled like a sprite, optionally centred on its position.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

class KT_DEVICE;
class KT_FONT;

struct HN_TEXT_DRAW {
    static constexpr int32_t kQueueVertices = 1024;
    static constexpr int32_t kQueueFlush = 1018;
    static constexpr size_t kMaxText = 1023;  // a longer text is cut

    const KT_FONT* pFont = nullptr;
    float x = 0, y = 0;
    float spacing = 0;      // pixels added after each glyph's width
    float lineHeight = 0;   // added to the tallest glyph's height
    float z = 0;            // 0..65535
    int32_t angle = 0;      // 65536 a turn
    int32_t scale = 65536;  // 16.16 fixed point
    int32_t blend = 0, filter = 0, address = 0;
    bool centred = false;
    uint32_t color = 0xFFFFFFFFu;  // ARGB
    uint32_t addColor = 0;         // ARGB

    // Draws the text as it stands (cut after kMaxText characters). Returns 0 after drawing, or the text's
    // length when there is no font or the font has no sprite.
    int32_t Draw(KT_DEVICE& device, std::string_view text) const;
    // Formats `format` (text from game data) with the integer arguments through SafeFormat, then draws.
    int32_t DrawFormat(KT_DEVICE& device, std::string_view format, std::span<const int32_t> args) const;
    int32_t DrawFormat(KT_DEVICE& device, std::string_view format, std::initializer_list<int32_t> args) const;
};
