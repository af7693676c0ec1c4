// The sprite record (kind 1): up to eight bank images, patterns cut out of them (each with a centre point
// and attack and defence hit rectangles) and animations (pattern numbers with a duration each).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "project/kt_mng.h"
#include "project/kt_smallvec.h"
#include "project/kt_texture.h"

// A hit rectangle in pixels: top-left corner relative to the character's position (the pattern's centre
// point), width and height.
struct KT_HITRECT {
    float x = 0, y = 0, w = 0, h = 0;
};

using KT_HITLIST = KT_SMALLVEC<KT_HITRECT>;

struct KT_SPRITE_PTN {
    // Source rectangle in the bank image (pixels) and the centre point inside it.
    float RX = 0, RY = 0, RW = 0, RH = 0;
    float CX = 0, CY = 0;
    // The source rectangle in texture coordinates, computed by Build.
    float U = 0, V = 0, UW = 0, VH = 0;
    KT_HITLIST AttackRaw, DefenceRaw;  // as stored
    KT_HITLIST AttackDiv, DefenceDiv;  // the stored lists subdivided into cells
    // The active lists the runtime uses: the subdivided ones when the sprite's AutoDivide is set, else the
    // raw ones. Always point into this pattern (kept right by copies and moves).
    const KT_HITLIST* pAttack = &AttackRaw;
    const KT_HITLIST* pDefence = &DefenceRaw;
    int32_t BANK = 0;  // 0..7
    bool UseDefList = false;

    KT_SPRITE_PTN() = default;
    KT_SPRITE_PTN(const KT_SPRITE_PTN& other);
    KT_SPRITE_PTN& operator=(const KT_SPRITE_PTN& other);
    KT_SPRITE_PTN(KT_SPRITE_PTN&& other) noexcept;
    KT_SPRITE_PTN& operator=(KT_SPRITE_PTN&& other) noexcept;

    // Points pAttack/pDefence at the subdivided (true) or raw (false) lists.
    void SelectActive(bool divided);
    bool ActiveIsDivided() const { return pAttack == &AttackDiv; }
};

struct KT_SPRITE_FRAME {
    int32_t PTNNO = 0;  // pattern number as the runtime counts patterns
    int32_t COUNT = 0;  // game steps the frame lasts
};

struct KT_SPRITE_ANIM {
    // 0 starts again after the last frame, 1 holds the last frame.
    int32_t LOOP = 1;
    KT_SMALLVEC<KT_SPRITE_FRAME> Frames;
};

class KT_SPRITE : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_SPRITE;
    static constexpr int32_t BANK_COUNT = 8;
    // A damaged tree cannot make one sprite hold more hit rectangles (raw and subdivided) or animation
    // frames than this; the rest is cut with a log line.
    static constexpr int64_t MAX_ELEMENTS = int64_t(1) << 22;

    // MNGID 1, BUILDIN false, AutoDivide true, no patterns or animations, eight new banks.
    KT_SPRITE();
    ~KT_SPRITE() override;

    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) override;
    void CollectFiles(std::vector<std::string>& files) const override;
    void Acquire() override;
    void Release() override;
    bool IsReady() override;
    void Build() override;

    // Appends the cells of every rectangle of `in` to `out` (8-pixel cells; 16-pixel inner cells from 1024
    // pixels up), row by row from the top. Adds at most `budget` cells and lowers it by what it added.
    static void Subdivide(const KT_HITLIST& in, KT_HITLIST& out, int64_t& budget);

    bool BUILDIN = false;
    bool AutoDivide = true;
    std::vector<KT_SPRITE_PTN> Patterns;
    std::vector<KT_SPRITE_ANIM> Anims;
    std::array<KT_TEXTURE, BANK_COUNT> Banks;
};
