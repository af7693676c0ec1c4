/*
 * Holds the ranking-table part of a layout and moves it to and from a node tree. An anonymous
 * table gives each of the six columns its child-node name, default x position and default format.
 * Reset, Read, Write and ColumnName all index that table by the COL_ enum, so names and defaults
 * stay in step. Read takes the base keys, the own keys and one child per column, then falls back
 * to Reset when the stored VERSION is older. Link resolves the five references against the owning
 * layout.
 */
#include "project/kt_layout_ranking.h"

#include "data/kt_node.h"
#include "project/kt_layout.h"
#include "project/kt_write_trace.h"

namespace {

struct ColumnDefault {
    const char* name;
    int32_t posX;
    const char* format;
};

// Rows follow the COL_ enum order, so kColumns[COL_SCORE] is the score column at x 50 with "%08d".
constexpr ColumnDefault kColumns[KT_LAYOUT_RANKING::COLUMN_COUNT] = {
    {"RANK", 0, "%02d"},    {"SCORE", 50, "%08d"}, {"NAME", 200, "%8s"},
    {"STAGE", 400, "%02d"}, {"TYPE", 480, "65"},   {"REPLAY", 560, "%02d"},
};

}  // namespace

const char* KT_LAYOUT_RANKING::ColumnName(int32_t column) {
    // Any index outside 0..COLUMN_COUNT-1, such as -1 or 6, yields an empty string instead of
    // reading past the table.
    return (column >= 0 && column < COLUMN_COUNT) ? kColumns[column].name : "";
}

KT_LAYOUT_RANKING::KT_LAYOUT_RANKING() : KT_LAYOUT_PARTS(RANKING) {
    Reset();
}

void KT_LAYOUT_RANKING::Reset() {
    FONTGUID = CURSORGUID = OKGUID = CANCELGUID = CSRCHRGUID = KT_REF();
    CSRCHRNO = 1;
    CSRCOLOR = 0x80FFFFFFu;
    DISPNUM = 10;
    ALLNUM = 100;
    LINESPACE = 30;
    NAMESIZE = 8;
    // Each column comes back enabled, at its table x, with y 0, its table format and color
    // 0xFFFFFFFF.
    for (int32_t c = 0; c < COLUMN_COUNT; ++c)
        Columns[c] = KT_RANKING_COLUMN{true, kColumns[c].posX, 0, kColumns[c].format, 0xFFFFFFFFu};
}

void KT_LAYOUT_RANKING::Link(KT_LAYOUT& layout) {
    // The flag is true only for the font and the cursor character.
    LinkRef(layout, FONTGUID, true);
    LinkRef(layout, CURSORGUID, false);
    LinkRef(layout, OKGUID, false);
    LinkRef(layout, CANCELGUID, false);
    LinkRef(layout, CSRCHRGUID, true);
}

bool KT_LAYOUT_RANKING::CopyFrom(const KT_LAYOUT_PARTS& other) {
    // When the base copy fails, this part is left unchanged and false is passed on.
    if (!KT_LAYOUT_PARTS::CopyFrom(other)) return false;
    const auto& o = static_cast<const KT_LAYOUT_RANKING&>(other);
    FONTGUID = o.FONTGUID;
    CURSORGUID = o.CURSORGUID;
    OKGUID = o.OKGUID;
    CANCELGUID = o.CANCELGUID;
    CSRCHRGUID = o.CSRCHRGUID;
    CSRCHRNO = o.CSRCHRNO;
    CSRCOLOR = o.CSRCOLOR;
    DISPNUM = o.DISPNUM;
    ALLNUM = o.ALLNUM;
    LINESPACE = o.LINESPACE;
    NAMESIZE = o.NAMESIZE;
    NODEFAULT = o.NODEFAULT;
    // Row and PageStart are not copied, so the browsing position stays with this part.
    Columns = o.Columns;
    return true;
}

// A missing key reads as 0, false or empty rather than the Reset default. The final VERSION check
// keeps what was read only for VERSION 2 or more. Example: a tree without VERSION reads 0, which
// is below 2, so Reset discards everything read here except the base keys and NODEFAULT.
void KT_LAYOUT_RANKING::Read(KT_NODE& node) {
    KT_LAYOUT_PARTS::Read(node);
    FONTGUID = KT_REF(node.ReadInt("FONTGUID", 0));
    CURSORGUID = KT_REF(node.ReadInt("CURSORGUID", 0));
    OKGUID = KT_REF(node.ReadInt("OKGUID", 0));
    CANCELGUID = KT_REF(node.ReadInt("CANCELGUID", 0));
    CSRCHRGUID = KT_REF(node.ReadInt("CSRCHRGUID", 0));
    CSRCOLOR = static_cast<uint32_t>(node.ReadInt("CSRCOLOR", 0));
    CSRCHRNO = node.ReadInt("CSRCHRNO", 0);
    DISPNUM = node.ReadInt("DISPNUM", 0);
    ALLNUM = node.ReadInt("ALLNUM", 0);
    LINESPACE = node.ReadInt("LINESPACE", 0);
    NAMESIZE = node.ReadInt("NAMESIZE", 0);
    NODEFAULT = node.ReadBool("NODEFAULT", false);
    for (int32_t c = 0; c < COLUMN_COUNT; ++c) {
        KT_NODE& child = *node.FindChild(kColumns[c].name);
        KT_RANKING_COLUMN& col = Columns[c];
        col.ENABLE = child.ReadBool("ENABLE", false);
        col.POSX = child.ReadInt("POSX", 0);
        col.POSY = child.ReadInt("POSY", 0);
        col.FORMAT = child.ReadString("FORMAT", "");
        col.COLOR = static_cast<uint32_t>(child.ReadInt("COLOR", 0));
    }
    // Rankings stored before the current version take the defaults.
    if (node.ReadInt("VERSION", 0) < VERSION) Reset();
}

void KT_LAYOUT_RANKING::Write(KT_NODE& node) const {
    // Written first and always, so data written here passes Read's version check.
    KtWriteInt(node, "VERSION", VERSION);
    KT_LAYOUT_PARTS::Write(node);
    KtWriteInt(node, "FONTGUID", FONTGUID.GUID);
    KtWriteInt(node, "CURSORGUID", CURSORGUID.GUID);
    KtWriteInt(node, "OKGUID", OKGUID.GUID);
    KtWriteInt(node, "CANCELGUID", CANCELGUID.GUID);
    KtWriteInt(node, "CSRCHRGUID", CSRCHRGUID.GUID);
    KtWriteInt(node, "CSRCOLOR", static_cast<int32_t>(CSRCOLOR));
    KtWriteInt(node, "CSRCHRNO", CSRCHRNO);
    KtWriteInt(node, "DISPNUM", DISPNUM);
    KtWriteInt(node, "ALLNUM", ALLNUM);
    KtWriteInt(node, "LINESPACE", LINESPACE);
    KtWriteInt(node, "NAMESIZE", NAMESIZE);
    KtWriteBool(node, "NODEFAULT", NODEFAULT);
    for (int32_t c = 0; c < COLUMN_COUNT; ++c) {
        KT_NODE& child = *node.CreateChild(kColumns[c].name);
        const KT_RANKING_COLUMN& col = Columns[c];
        KtWriteBool(child, "ENABLE", col.ENABLE);
        KtWriteInt(child, "POSX", col.POSX);
        KtWriteInt(child, "POSY", col.POSY);
        KtWriteString(child, "FORMAT", col.FORMAT);
        KtWriteInt(child, "COLOR", static_cast<int32_t>(col.COLOR));
    }
}
