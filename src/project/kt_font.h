// The bitmap font record (kind 12): character codes from 0x20 upward map to consecutive patterns of one
// sprite. Loads nothing itself; the asset life cycle is passed on to the sprite.
#pragma once

#include <cstdint>

#include "project/kt_mng.h"
#include "project/kt_ref.h"

class KT_FONT : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_FONT;

    // No sprite, STARTPTN 1, ENDPTN 96.
    KT_FONT();
    ~KT_FONT() override;

    // SPRITEGUID (missing 0), STARTPTN (missing 1), ENDPTN (missing 96).
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) override;
    void Link() override;
    void Acquire() override;
    void Release() override;
    // True without a sprite, or when the sprite is ready.
    bool IsReady() override;
    void Build() override;

    // The 0-based pattern index that draws character code `code` (STARTPTN + code - 33), or -1 when that
    // index lies outside 0..patternCount-1 (such codes draw nothing). 64-bit arithmetic: any stored
    // STARTPTN is safe.
    int32_t PatternIndex(int32_t code, int32_t patternCount) const;

    KT_REF SPRITEGUID;     // the sprite (KT_SPRITE) whose patterns are the glyphs
    int32_t STARTPTN = 1;  // pattern number of the character 0x20
    int32_t ENDPTN = 96;   // last pattern number; name entry offers codes up to ENDPTN + 31
};
