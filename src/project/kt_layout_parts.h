// The parts of a screen layout: fourteen classes derived from KT_LAYOUT_PARTS, chosen by the part's INDEX.
// Each part has a rectangle in game-screen pixels, a visibility flag and a colour, and the fields of its
// class; its Link resolves its references and appends the records it uses to the layout's UsedRecords.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/kt_ref.h"

class KT_LAYOUT;
class KT_NODE;

class KT_LAYOUT_PARTS {
public:
    enum : int32_t {
        SCREEN = 0,
        TEXT = 1,
        MAIN = 2,
        SPRITE = 3,
        SCORE = 4,
        LEFT = 5,
        BOMB = 6,
        GAUGE = 7,
        RANKING = 8,
        WEAPON = 9,
        POW = 10,
        COMBO = 11,
        WORK = 12,
        SHOPITEM = 13,
        CLASS_COUNT = 14,
    };

    // A new part of the class `index` names (rectangle 0, 0, 200, 24, visible, white, then the class's
    // defaults); null for an index outside 0..13.
    static std::unique_ptr<KT_LAYOUT_PARTS> Create(int32_t index);

    // Virtual operations, in slot order.
    virtual ~KT_LAYOUT_PARTS() = default;
    // Resolves the part's references on the layout's project and appends the records of its class's row to
    // the layout's UsedRecords (none included when a reference names no record). Base: nothing.
    virtual void Link(KT_LAYOUT& layout);
    // Restores the class's own defaults. Base: nothing.
    virtual void Reset();
    // Copies the base fields and the class's own fields; refused (false) for a part of another class.
    virtual bool CopyFrom(const KT_LAYOUT_PARTS& other);
    // VISIBLE, INDEX, COLOR, RECTX, RECTY, RECTW, RECTH (missing false, 0), then the class's keys.
    virtual void Read(KT_NODE& node);
    // The same keys in the same order, then the class's keys.
    virtual void Write(KT_NODE& node) const;

    // The class (what Create was given), whatever INDEX was read.
    int32_t ClassIndex() const { return classIndex_; }

    int32_t INDEX;
    int32_t RECTX = 0, RECTY = 0, RECTW = 200, RECTH = 24;
    bool VISIBLE = true;
    uint32_t COLOR = 0xFFFFFFFFu;  // 0xAARRGGBB

protected:
    explicit KT_LAYOUT_PARTS(int32_t classIndex) : INDEX(classIndex), classIndex_(classIndex) {}
    // Resolves `ref` on the layout's project; appends its record (or none) when `use` is set.
    static void LinkRef(KT_LAYOUT& layout, KT_REF& ref, bool use);

private:
    int32_t classIndex_;
};

class KT_LAYOUT_SCREEN : public KT_LAYOUT_PARTS {
public:
    KT_LAYOUT_SCREEN() : KT_LAYOUT_PARTS(SCREEN) {}
};

// STRING drawn in the FONTGUID font (none: the HUD's default font).
class KT_LAYOUT_TEXT : public KT_LAYOUT_PARTS {
public:
    KT_LAYOUT_TEXT() : KT_LAYOUT_PARTS(TEXT) {}
    void Link(KT_LAYOUT& layout) override;
    void Reset() override;
    bool CopyFrom(const KT_LAYOUT_PARTS& other) override;
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) const override;

    std::string STRING = "TEXT";
    KT_REF FONTGUID;
};

// Where the play field is shown; PLAYER is kept but not used.
class KT_LAYOUT_MAIN : public KT_LAYOUT_PARTS {
public:
    KT_LAYOUT_MAIN();
    void Reset() override;
    bool CopyFrom(const KT_LAYOUT_PARTS& other) override;
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) const override;

    int32_t PLAYER = 0;
};

// Pattern PTNNO of the SPRITEGUID sprite with ANGLE and ZOOM (percent).
class KT_LAYOUT_SPRITE : public KT_LAYOUT_PARTS {
public:
    KT_LAYOUT_SPRITE() : KT_LAYOUT_PARTS(SPRITE) {}
    void Link(KT_LAYOUT& layout) override;
    void Reset() override;
    bool CopyFrom(const KT_LAYOUT_PARTS& other) override;
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) const override;

    int32_t PTNNO = 0, ANGLE = 0, ZOOM = 100;
    KT_REF SPRITEGUID;
};

// The score, lives and bombs parts: a value in the FONTGUID font; SPRITEGUID is loaded, not drawn.
class KT_LAYOUT_FONTSPRITE : public KT_LAYOUT_PARTS {
public:
    void Link(KT_LAYOUT& layout) override;
    void Reset() override;
    bool CopyFrom(const KT_LAYOUT_PARTS& other) override;
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) const override;

    KT_REF FONTGUID, SPRITEGUID;

protected:
    using KT_LAYOUT_PARTS::KT_LAYOUT_PARTS;
};

class KT_LAYOUT_SCORE : public KT_LAYOUT_FONTSPRITE {
public:
    KT_LAYOUT_SCORE() : KT_LAYOUT_FONTSPRITE(SCORE) {}
};

class KT_LAYOUT_LEFT : public KT_LAYOUT_FONTSPRITE {
public:
    KT_LAYOUT_LEFT() : KT_LAYOUT_FONTSPRITE(LEFT) {}
};

class KT_LAYOUT_BOMB : public KT_LAYOUT_FONTSPRITE {
public:
    KT_LAYOUT_BOMB() : KT_LAYOUT_FONTSPRITE(BOMB) {}
};

// Gauge GAUGENO: pattern SPRITEOUT frames it, SPRITEIN fills it (1-based, 0 draws nothing), cut in
// direction DIR (0 horizontal, 1 horizontal flipped, 2 vertical, 3 vertical flipped).
class KT_LAYOUT_GAUGE : public KT_LAYOUT_PARTS {
public:
    KT_LAYOUT_GAUGE() : KT_LAYOUT_PARTS(GAUGE) {}
    void Link(KT_LAYOUT& layout) override;
    void Reset() override;
    bool CopyFrom(const KT_LAYOUT_PARTS& other) override;
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) const override;

    int32_t GAUGENO = 0, SPRITEIN = 1, SPRITEOUT = 1;
    KT_REF SPRITEGUID;
    int32_t DIR = 0;
};

// Weapon icons of kind WEAPONKIND from the sprite WEAPONGUID names, for the player SPRITEGUID names (none:
// any player). INDEX[row][weapon]: rows 0 not acquired, 1 not selected, 2 selected (patterns), 3 and 4 the
// x and y position (with POSENABLED); COLOR0..2 the colours of rows 0..2.
class KT_LAYOUT_WEAPON : public KT_LAYOUT_PARTS {
public:
    static constexpr int32_t ROWS = 5;
    static constexpr int32_t WEAPONS = 8;

    KT_LAYOUT_WEAPON() : KT_LAYOUT_PARTS(WEAPON) {}
    // Resolves both references; only the sprite (WEAPONGUID) is a used record.
    void Link(KT_LAYOUT& layout) override;
    void Reset() override;
    bool CopyFrom(const KT_LAYOUT_PARTS& other) override;
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) const override;

    uint32_t COLOR0 = 0xFFFFFFFFu, COLOR1 = 0xFFFFFFFFu, COLOR2 = 0xFFFFFFFFu;
    KT_REF WEAPONGUID;  // the icon sprite
    KT_REF SPRITEGUID;  // the target player
    bool POSENABLED = false;
    int32_t WEAPONKIND = 0;
    std::array<std::array<int32_t, WEAPONS>, ROWS> INDEXTABLE{};
};

// Power-up panel icons of the player SPRITEGUID names (none: any player); resolved only.
class KT_LAYOUT_POW : public KT_LAYOUT_PARTS {
public:
    KT_LAYOUT_POW() : KT_LAYOUT_PARTS(POW) {}
    void Link(KT_LAYOUT& layout) override;
    void Reset() override;
    bool CopyFrom(const KT_LAYOUT_PARTS& other) override;
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) const override;

    KT_REF SPRITEGUID;
};

// The combo count in the FONTGUID font; SUPPRESS2 hides it below 2.
class KT_LAYOUT_COMBO : public KT_LAYOUT_PARTS {
public:
    KT_LAYOUT_COMBO() : KT_LAYOUT_PARTS(COMBO) {}
    void Link(KT_LAYOUT& layout) override;
    void Reset() override;
    bool CopyFrom(const KT_LAYOUT_PARTS& other) override;
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) const override;

    KT_REF FONTGUID, SPRITEGUID;
    bool SUPPRESS2 = false;
};

// A variable (WORK selects it, OPTION its index) printed with the format STRING in the FONTGUID font.
class KT_LAYOUT_WORK : public KT_LAYOUT_PARTS {
public:
    KT_LAYOUT_WORK() : KT_LAYOUT_PARTS(WORK) {}
    void Link(KT_LAYOUT& layout) override;
    void Reset() override;
    bool CopyFrom(const KT_LAYOUT_PARTS& other) override;
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) const override;

    KT_REF FONTGUID;
    int32_t WORKNO = 0;  // key WORK: which variable
    int32_t OPTION = 0;
    std::string STRING = "%d";
};

struct KT_LAYOUT_SHOPITEM_ENTRY {
    KT_REF ITEM;
    int32_t COST = 0, BASE = 0, WORK = 0;
};

// A shop grid; the runtime does not use it. The stored form carries no item count, so a part read from
// the tree has no items.
class KT_LAYOUT_SHOPITEM : public KT_LAYOUT_PARTS {
public:
    KT_LAYOUT_SHOPITEM() : KT_LAYOUT_PARTS(SHOPITEM) {}
    void Link(KT_LAYOUT& layout) override;
    // Grid defaults, no items.
    void Reset() override;
    // The other part's grid values, and a copy of each of its items appended.
    bool CopyFrom(const KT_LAYOUT_PARTS& other) override;
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) const override;

    int32_t NUMX = 2, NUMY = 4, WIDTH = 128, HEIGHT = 32;
    std::vector<KT_LAYOUT_SHOPITEM_ENTRY> Items;
};
