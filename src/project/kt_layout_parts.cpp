/*
 * Implements the fourteen layout part classes over one base. Create turns a stored INDEX into the
 * matching class, and every override of Read, Write and CopyFrom runs the base version first, then
 * handles its class's own fields. KT_LAYOUT::Read calls Create and then Read for each PARTS:n
 * child. KT_LAYOUT::Link calls each part's Link, which resolves references through LinkRef and
 * appends the records a part uses to the layout. The constructors and Reset supply one set of
 * defaults, while Read falls back to 0, false or an empty string for each missing key, so a
 * sparsely stored part differs from a new one.
 */
#include "project/kt_layout_parts.h"

#include <cstdio>

#include "data/kt_node.h"
#include "project/kt_layout.h"
#include "project/kt_layout_ranking.h"
#include "project/kt_project.h"
#include "project/kt_write_trace.h"

namespace {

// Only the stored number is kept here; the record is looked up later by a part's Link through
// LinkRef.
KT_REF ReadRef(KT_NODE& node, const char* key) {
    return KT_REF(node.ReadInt(key, 0));
}

}  // namespace

// SCORE, LEFT and BOMB differ only in the class index they pass to KT_LAYOUT_FONTSPRITE. Any other
// value, negative or 14 and above, yields null, which KT_LAYOUT::Read skips.
std::unique_ptr<KT_LAYOUT_PARTS> KT_LAYOUT_PARTS::Create(int32_t index) {
    switch (index) {
        case SCREEN:
            return std::make_unique<KT_LAYOUT_SCREEN>();
        case TEXT:
            return std::make_unique<KT_LAYOUT_TEXT>();
        case MAIN:
            return std::make_unique<KT_LAYOUT_MAIN>();
        case SPRITE:
            return std::make_unique<KT_LAYOUT_SPRITE>();
        case SCORE:
            return std::make_unique<KT_LAYOUT_SCORE>();
        case LEFT:
            return std::make_unique<KT_LAYOUT_LEFT>();
        case BOMB:
            return std::make_unique<KT_LAYOUT_BOMB>();
        case GAUGE:
            return std::make_unique<KT_LAYOUT_GAUGE>();
        case RANKING:
            return std::make_unique<KT_LAYOUT_RANKING>();
        case WEAPON:
            return std::make_unique<KT_LAYOUT_WEAPON>();
        case POW:
            return std::make_unique<KT_LAYOUT_POW>();
        case COMBO:
            return std::make_unique<KT_LAYOUT_COMBO>();
        case WORK:
            return std::make_unique<KT_LAYOUT_WORK>();
        case SHOPITEM:
            return std::make_unique<KT_LAYOUT_SHOPITEM>();
        default:
            return nullptr;
    }
}

// With no project, the pointer is cleared so that the part keeps no record from an earlier link.
// When `use` is set, the record is appended even when it is null, so UsedRecords can hold nulls,
// which the layout's life cycle loops skip. Entries follow the order of the LinkRef calls.
void KT_LAYOUT_PARTS::LinkRef(KT_LAYOUT& layout, KT_REF& ref, bool use) {
    if (layout.pProject != nullptr)
        ref.Link(*layout.pProject);
    else
        ref.pRecord = nullptr;
    if (use) layout.UsedRecords.push_back(ref.Raw());
}

// SCREEN and MAIN hold no references, so they keep this Link and add nothing to UsedRecords.
void KT_LAYOUT_PARTS::Link(KT_LAYOUT&) {}

void KT_LAYOUT_PARTS::Reset() {}

// The check compares the class given at construction, not INDEX, and each constructor passes its
// own class constant. A match therefore lets the derived overrides cast `other` to their own
// class. A refused copy changes nothing.
bool KT_LAYOUT_PARTS::CopyFrom(const KT_LAYOUT_PARTS& other) {
    if (other.classIndex_ != classIndex_) return false;
    INDEX = other.INDEX;
    RECTX = other.RECTX;
    RECTY = other.RECTY;
    RECTW = other.RECTW;
    RECTH = other.RECTH;
    VISIBLE = other.VISIBLE;
    COLOR = other.COLOR;
    return true;
}

// Missing keys fall back to false and 0, not to the constructor's visible, white 200 by 24, so a
// stored part with none of these keys reads as an invisible zero-size part of colour 0. INDEX
// keeps the value read, even when it differs from the class that Create chose.
void KT_LAYOUT_PARTS::Read(KT_NODE& node) {
    VISIBLE = node.ReadBool("VISIBLE", false);
    INDEX = node.ReadInt("INDEX", 0);
    // The signed stored value keeps its 32-bit pattern: a stored -1 becomes 0xFFFFFFFF, opaque
    // white, and Write casts it back to the same stored value.
    COLOR = static_cast<uint32_t>(node.ReadInt("COLOR", 0));
    RECTX = node.ReadInt("RECTX", 0);
    RECTY = node.ReadInt("RECTY", 0);
    RECTW = node.ReadInt("RECTW", 0);
    RECTH = node.ReadInt("RECTH", 0);
}

void KT_LAYOUT_PARTS::Write(KT_NODE& node) const {
    KtWriteBool(node, "VISIBLE", VISIBLE);
    KtWriteInt(node, "INDEX", INDEX);
    KtWriteInt(node, "COLOR", static_cast<int32_t>(COLOR));
    KtWriteInt(node, "RECTX", RECTX);
    KtWriteInt(node, "RECTY", RECTY);
    KtWriteInt(node, "RECTW", RECTW);
    KtWriteInt(node, "RECTH", RECTH);
}

// ---- TEXT ---------------------------------------------------------------------------------------------

void KT_LAYOUT_TEXT::Link(KT_LAYOUT& layout) {
    LinkRef(layout, FONTGUID, true);
}

// As in every Reset, only the class's own fields return to their defaults; the rectangle, colour
// and visibility stay as they are.
void KT_LAYOUT_TEXT::Reset() {
    STRING = "TEXT";
    FONTGUID = KT_REF();
}

bool KT_LAYOUT_TEXT::CopyFrom(const KT_LAYOUT_PARTS& other) {
    if (!KT_LAYOUT_PARTS::CopyFrom(other)) return false;
    const auto& o = static_cast<const KT_LAYOUT_TEXT&>(other);
    STRING = o.STRING;
    FONTGUID = o.FONTGUID;
    return true;
}

void KT_LAYOUT_TEXT::Read(KT_NODE& node) {
    KT_LAYOUT_PARTS::Read(node);
    // A missing STRING reads as empty, not as the "TEXT" that the constructor and Reset give.
    STRING = node.ReadString("STRING", "");
    FONTGUID = ReadRef(node, "FONTGUID");
}

void KT_LAYOUT_TEXT::Write(KT_NODE& node) const {
    KT_LAYOUT_PARTS::Write(node);
    KtWriteString(node, "STRING", STRING);
    KtWriteInt(node, "FONTGUID", FONTGUID.GUID);
}

// ---- MAIN ---------------------------------------------------------------------------------------------

KT_LAYOUT_MAIN::KT_LAYOUT_MAIN() : KT_LAYOUT_PARTS(MAIN) {
    // These replace the base 200 by 24. Reset leaves this rectangle alone and restores only
    // PLAYER.
    RECTW = 384;
    RECTH = 480;
}

void KT_LAYOUT_MAIN::Reset() {
    PLAYER = 0;
}

bool KT_LAYOUT_MAIN::CopyFrom(const KT_LAYOUT_PARTS& other) {
    if (!KT_LAYOUT_PARTS::CopyFrom(other)) return false;
    PLAYER = static_cast<const KT_LAYOUT_MAIN&>(other).PLAYER;
    return true;
}

void KT_LAYOUT_MAIN::Read(KT_NODE& node) {
    KT_LAYOUT_PARTS::Read(node);
    PLAYER = node.ReadInt("PLAYER", 0);
}

void KT_LAYOUT_MAIN::Write(KT_NODE& node) const {
    KT_LAYOUT_PARTS::Write(node);
    KtWriteInt(node, "PLAYER", PLAYER);
}

// ---- SPRITE -------------------------------------------------------------------------------------------

void KT_LAYOUT_SPRITE::Link(KT_LAYOUT& layout) {
    // One entry is appended: the sprite, or null when SPRITEGUID names no record.
    LinkRef(layout, SPRITEGUID, true);
}

void KT_LAYOUT_SPRITE::Reset() {
    PTNNO = 0;
    ANGLE = 0;
    ZOOM = 100;
    SPRITEGUID = KT_REF();
}

bool KT_LAYOUT_SPRITE::CopyFrom(const KT_LAYOUT_PARTS& other) {
    if (!KT_LAYOUT_PARTS::CopyFrom(other)) return false;
    const auto& o = static_cast<const KT_LAYOUT_SPRITE&>(other);
    PTNNO = o.PTNNO;
    ANGLE = o.ANGLE;
    ZOOM = o.ZOOM;
    SPRITEGUID = o.SPRITEGUID;
    return true;
}

void KT_LAYOUT_SPRITE::Read(KT_NODE& node) {
    KT_LAYOUT_PARTS::Read(node);
    PTNNO = node.ReadInt("PTNNO", 0);
    ANGLE = node.ReadInt("ANGLE", 0);
    // A missing ZOOM reads as 0, unlike the 100 that the constructor and Reset give.
    ZOOM = node.ReadInt("ZOOM", 0);
    SPRITEGUID = ReadRef(node, "SPRITEGUID");
}

void KT_LAYOUT_SPRITE::Write(KT_NODE& node) const {
    KT_LAYOUT_PARTS::Write(node);
    KtWriteInt(node, "PTNNO", PTNNO);
    KtWriteInt(node, "ANGLE", ANGLE);
    KtWriteInt(node, "ZOOM", ZOOM);
    KtWriteInt(node, "SPRITEGUID", SPRITEGUID.GUID);
}

// ---- SCORE, LEFT, BOMB --------------------------------------------------------------------------------

void KT_LAYOUT_FONTSPRITE::Link(KT_LAYOUT& layout) {
    // Both references count as used, so each score, lives or bombs part adds two entries, the font
    // first, whether or not either one names a record.
    LinkRef(layout, FONTGUID, true);
    LinkRef(layout, SPRITEGUID, true);
}

void KT_LAYOUT_FONTSPRITE::Reset() {
    FONTGUID = KT_REF();
    SPRITEGUID = KT_REF();
}

bool KT_LAYOUT_FONTSPRITE::CopyFrom(const KT_LAYOUT_PARTS& other) {
    if (!KT_LAYOUT_PARTS::CopyFrom(other)) return false;
    const auto& o = static_cast<const KT_LAYOUT_FONTSPRITE&>(other);
    FONTGUID = o.FONTGUID;
    SPRITEGUID = o.SPRITEGUID;
    return true;
}

void KT_LAYOUT_FONTSPRITE::Read(KT_NODE& node) {
    KT_LAYOUT_PARTS::Read(node);
    FONTGUID = ReadRef(node, "FONTGUID");
    SPRITEGUID = ReadRef(node, "SPRITEGUID");
}

void KT_LAYOUT_FONTSPRITE::Write(KT_NODE& node) const {
    KT_LAYOUT_PARTS::Write(node);
    KtWriteInt(node, "FONTGUID", FONTGUID.GUID);
    KtWriteInt(node, "SPRITEGUID", SPRITEGUID.GUID);
}

// ---- GAUGE --------------------------------------------------------------------------------------------

void KT_LAYOUT_GAUGE::Link(KT_LAYOUT& layout) {
    LinkRef(layout, SPRITEGUID, true);
}

void KT_LAYOUT_GAUGE::Reset() {
    GAUGENO = 0;
    SPRITEIN = 1;
    SPRITEOUT = 1;
    SPRITEGUID = KT_REF();
    DIR = 0;
}

bool KT_LAYOUT_GAUGE::CopyFrom(const KT_LAYOUT_PARTS& other) {
    if (!KT_LAYOUT_PARTS::CopyFrom(other)) return false;
    const auto& o = static_cast<const KT_LAYOUT_GAUGE&>(other);
    GAUGENO = o.GAUGENO;
    SPRITEIN = o.SPRITEIN;
    SPRITEOUT = o.SPRITEOUT;
    SPRITEGUID = o.SPRITEGUID;
    DIR = o.DIR;
    return true;
}

void KT_LAYOUT_GAUGE::Read(KT_NODE& node) {
    KT_LAYOUT_PARTS::Read(node);
    GAUGENO = node.ReadInt("GAUGENO", 0);
    // A missing SPRITEIN or SPRITEOUT reads as 0, which draws nothing, whereas the constructor and
    // Reset use 1, the first pattern.
    SPRITEIN = node.ReadInt("SPRITEIN", 0);
    SPRITEOUT = node.ReadInt("SPRITEOUT", 0);
    SPRITEGUID = ReadRef(node, "SPRITEGUID");
    DIR = node.ReadInt("DIR", 0);
}

void KT_LAYOUT_GAUGE::Write(KT_NODE& node) const {
    KT_LAYOUT_PARTS::Write(node);
    KtWriteInt(node, "GAUGENO", GAUGENO);
    KtWriteInt(node, "SPRITEIN", SPRITEIN);
    KtWriteInt(node, "SPRITEOUT", SPRITEOUT);
    KtWriteInt(node, "SPRITEGUID", SPRITEGUID.GUID);
    KtWriteInt(node, "DIR", DIR);
}

// ---- WEAPON -------------------------------------------------------------------------------------------

void KT_LAYOUT_WEAPON::Link(KT_LAYOUT& layout) {
    LinkRef(layout, WEAPONGUID, true);
    // With `use` false, the player record stays out of UsedRecords, so the layout's life cycle
    // never reaches it through this part.
    LinkRef(layout, SPRITEGUID, false);
}

void KT_LAYOUT_WEAPON::Reset() {
    COLOR0 = COLOR1 = COLOR2 = 0xFFFFFFFFu;
    WEAPONGUID = KT_REF();
    SPRITEGUID = KT_REF();
    POSENABLED = false;
    WEAPONKIND = 0;
    // `{}` zeroes all 40 entries, 5 rows by 8 weapons.
    INDEXTABLE = {};
}

bool KT_LAYOUT_WEAPON::CopyFrom(const KT_LAYOUT_PARTS& other) {
    if (!KT_LAYOUT_PARTS::CopyFrom(other)) return false;
    const auto& o = static_cast<const KT_LAYOUT_WEAPON&>(other);
    COLOR0 = o.COLOR0;
    COLOR1 = o.COLOR1;
    COLOR2 = o.COLOR2;
    WEAPONGUID = o.WEAPONGUID;
    SPRITEGUID = o.SPRITEGUID;
    POSENABLED = o.POSENABLED;
    WEAPONKIND = o.WEAPONKIND;
    INDEXTABLE = o.INDEXTABLE;
    return true;
}

void KT_LAYOUT_WEAPON::Read(KT_NODE& node) {
    KT_LAYOUT_PARTS::Read(node);
    COLOR0 = static_cast<uint32_t>(node.ReadInt("COLOR0", 0));
    COLOR1 = static_cast<uint32_t>(node.ReadInt("COLOR1", 0));
    COLOR2 = static_cast<uint32_t>(node.ReadInt("COLOR2", 0));
    WEAPONGUID = ReadRef(node, "WEAPONGUID");
    SPRITEGUID = ReadRef(node, "SPRITEGUID");
    POSENABLED = node.ReadBool("POSENABLED", false);
    WEAPONKIND = node.ReadInt("WEAPONKIND", 0);
    char key[32];  // room for any two int32 values
    // Keys run from INDEX0_00 to INDEX4_07: the row unpadded and the weapon as two digits, so row
    // 3, weapon 5 reads INDEX3_05. A missing key leaves that entry at 0.
    for (int32_t r = 0; r < ROWS; ++r)
        for (int32_t w = 0; w < WEAPONS; ++w) {
            std::snprintf(key, sizeof key, "INDEX%d_%02d", r, w);
            INDEXTABLE[r][w] = node.ReadInt(key, 0);
        }
}

void KT_LAYOUT_WEAPON::Write(KT_NODE& node) const {
    KT_LAYOUT_PARTS::Write(node);
    KtWriteInt(node, "COLOR0", static_cast<int32_t>(COLOR0));
    KtWriteInt(node, "COLOR1", static_cast<int32_t>(COLOR1));
    KtWriteInt(node, "COLOR2", static_cast<int32_t>(COLOR2));
    KtWriteInt(node, "WEAPONGUID", WEAPONGUID.GUID);
    KtWriteInt(node, "SPRITEGUID", SPRITEGUID.GUID);
    // WEAPONKIND is written before POSENABLED, the reverse of the order in which Read asks for
    // them; the table follows under the same keys that Read uses.
    KtWriteInt(node, "WEAPONKIND", WEAPONKIND);
    KtWriteBool(node, "POSENABLED", POSENABLED);
    char key[32];  // room for any two int32 values
    for (int32_t r = 0; r < ROWS; ++r)
        for (int32_t w = 0; w < WEAPONS; ++w) {
            std::snprintf(key, sizeof key, "INDEX%d_%02d", r, w);
            KtWriteInt(node, key, INDEXTABLE[r][w]);
        }
}

// ---- POW ----------------------------------------------------------------------------------------------

void KT_LAYOUT_POW::Link(KT_LAYOUT& layout) {
    // Resolved only: a power-up part adds nothing to UsedRecords.
    LinkRef(layout, SPRITEGUID, false);
}

void KT_LAYOUT_POW::Reset() {
    SPRITEGUID = KT_REF();
}

bool KT_LAYOUT_POW::CopyFrom(const KT_LAYOUT_PARTS& other) {
    if (!KT_LAYOUT_PARTS::CopyFrom(other)) return false;
    SPRITEGUID = static_cast<const KT_LAYOUT_POW&>(other).SPRITEGUID;
    return true;
}

void KT_LAYOUT_POW::Read(KT_NODE& node) {
    KT_LAYOUT_PARTS::Read(node);
    SPRITEGUID = ReadRef(node, "SPRITEGUID");
}

void KT_LAYOUT_POW::Write(KT_NODE& node) const {
    KT_LAYOUT_PARTS::Write(node);
    KtWriteInt(node, "SPRITEGUID", SPRITEGUID.GUID);
}

// ---- COMBO --------------------------------------------------------------------------------------------

void KT_LAYOUT_COMBO::Link(KT_LAYOUT& layout) {
    // As with the score parts, two entries are appended, the font first.
    LinkRef(layout, FONTGUID, true);
    LinkRef(layout, SPRITEGUID, true);
}

void KT_LAYOUT_COMBO::Reset() {
    FONTGUID = KT_REF();
    SPRITEGUID = KT_REF();
    SUPPRESS2 = false;
}

bool KT_LAYOUT_COMBO::CopyFrom(const KT_LAYOUT_PARTS& other) {
    if (!KT_LAYOUT_PARTS::CopyFrom(other)) return false;
    const auto& o = static_cast<const KT_LAYOUT_COMBO&>(other);
    FONTGUID = o.FONTGUID;
    SPRITEGUID = o.SPRITEGUID;
    SUPPRESS2 = o.SUPPRESS2;
    return true;
}

void KT_LAYOUT_COMBO::Read(KT_NODE& node) {
    KT_LAYOUT_PARTS::Read(node);
    FONTGUID = ReadRef(node, "FONTGUID");
    SPRITEGUID = ReadRef(node, "SPRITEGUID");
    SUPPRESS2 = node.ReadBool("SUPPRESS2", false);
}

void KT_LAYOUT_COMBO::Write(KT_NODE& node) const {
    KT_LAYOUT_PARTS::Write(node);
    KtWriteInt(node, "FONTGUID", FONTGUID.GUID);
    KtWriteInt(node, "SPRITEGUID", SPRITEGUID.GUID);
    KtWriteBool(node, "SUPPRESS2", SUPPRESS2);
}

// ---- WORK ---------------------------------------------------------------------------------------------

void KT_LAYOUT_WORK::Link(KT_LAYOUT& layout) {
    LinkRef(layout, FONTGUID, true);
}

void KT_LAYOUT_WORK::Reset() {
    FONTGUID = KT_REF();
    WORKNO = 0;
    OPTION = 0;
    STRING = "%d";
}

bool KT_LAYOUT_WORK::CopyFrom(const KT_LAYOUT_PARTS& other) {
    if (!KT_LAYOUT_PARTS::CopyFrom(other)) return false;
    const auto& o = static_cast<const KT_LAYOUT_WORK&>(other);
    FONTGUID = o.FONTGUID;
    WORKNO = o.WORKNO;
    OPTION = o.OPTION;
    STRING = o.STRING;
    return true;
}

void KT_LAYOUT_WORK::Read(KT_NODE& node) {
    KT_LAYOUT_PARTS::Read(node);
    FONTGUID = ReadRef(node, "FONTGUID");
    WORKNO = node.ReadInt("WORK", 0);
    OPTION = node.ReadInt("OPTION", 0);
    // A missing STRING reads as empty rather than as the "%d" that Reset gives.
    STRING = node.ReadString("STRING", "");
}

void KT_LAYOUT_WORK::Write(KT_NODE& node) const {
    KT_LAYOUT_PARTS::Write(node);
    KtWriteInt(node, "FONTGUID", FONTGUID.GUID);
    KtWriteInt(node, "WORK", WORKNO);
    KtWriteInt(node, "OPTION", OPTION);
    KtWriteString(node, "STRING", STRING);
}

// ---- SHOPITEM -----------------------------------------------------------------------------------------

void KT_LAYOUT_SHOPITEM::Link(KT_LAYOUT& layout) {
    // One entry per item, in item order. A part that has just been read has no items and so adds
    // none.
    for (KT_LAYOUT_SHOPITEM_ENTRY& item : Items) LinkRef(layout, item.ITEM, true);
}

void KT_LAYOUT_SHOPITEM::Reset() {
    NUMX = 2;
    NUMY = 4;
    WIDTH = 128;
    HEIGHT = 32;
    Items.clear();
}

bool KT_LAYOUT_SHOPITEM::CopyFrom(const KT_LAYOUT_PARTS& other) {
    if (!KT_LAYOUT_PARTS::CopyFrom(other)) return false;
    const auto& o = static_cast<const KT_LAYOUT_SHOPITEM&>(other);
    NUMX = o.NUMX;
    NUMY = o.NUMY;
    WIDTH = o.WIDTH;
    HEIGHT = o.HEIGHT;
    // Items are appended, not replaced: a part holding one item that copies a part holding two
    // ends with three. The address check keeps a self-copy from inserting a vector's own elements
    // into itself.
    if (&o != this) Items.insert(Items.end(), o.Items.begin(), o.Items.end());
    return true;
}

void KT_LAYOUT_SHOPITEM::Read(KT_NODE& node) {
    KT_LAYOUT_PARTS::Read(node);
    // Missing grid keys read as 0, not as Reset's 2, 4, 128 and 32. Items is emptied because no
    // item keys are read.
    NUMX = node.ReadInt("NUMX", 0);
    NUMY = node.ReadInt("NUMY", 0);
    WIDTH = node.ReadInt("WIDTH", 0);
    HEIGHT = node.ReadInt("HEIGHT", 0);
    Items.clear();
}

void KT_LAYOUT_SHOPITEM::Write(KT_NODE& node) const {
    KT_LAYOUT_PARTS::Write(node);
    KtWriteInt(node, "NUMX", NUMX);
    KtWriteInt(node, "NUMY", NUMY);
    KtWriteInt(node, "WIDTH", WIDTH);
    KtWriteInt(node, "HEIGHT", HEIGHT);
    char key[16];
    // Each item writes four keys numbered by its position with at least two digits: item 3 gives
    // ITEM03, COST03, BASE03 and WORK03, and item 100 gives ITEM100. No item count is written, and
    // Read does not look for these keys.
    for (size_t n = 0; n < Items.size(); ++n) {
        const int i = static_cast<int>(n);
        std::snprintf(key, sizeof key, "ITEM%02d", i);
        KtWriteInt(node, key, Items[n].ITEM.GUID);
        std::snprintf(key, sizeof key, "COST%02d", i);
        KtWriteInt(node, key, Items[n].COST);
        std::snprintf(key, sizeof key, "BASE%02d", i);
        KtWriteInt(node, key, Items[n].BASE);
        std::snprintf(key, sizeof key, "WORK%02d", i);
        KtWriteInt(node, key, Items[n].WORK);
    }
}
