/*
 * Reads, writes and prepares sprite records: patterns with attack and defence hit rectangles,
 * animations of frames, and eight texture banks. Read fills the raw hit lists under one element
 * budget, then subdivides every list into cells with what that budget has left. It then points
 * each pattern's active lists at the raw or the divided set, as AutoDivide says. Acquire, Release,
 * IsReady and CollectFiles pass straight to the banks. Build builds the banks and then turns each
 * pattern's pixel rectangle into texture coordinates.
 */
#include "project/kt_sprite.h"

#include <algorithm>
#include <string>

#include "data/debug.h"
#include "data/kt_node.h"
#include "project/kt_write_trace.h"

// ---- KT_SPRITE_PTN ---------------------------------------------------------------------------------------

KT_SPRITE_PTN::KT_SPRITE_PTN(const KT_SPRITE_PTN& other) {
    *this = other;
}

// Takes which set the source has active before copying, then re-points at this pattern's own
// lists; copying the pointers themselves would leave them aimed into the source.
KT_SPRITE_PTN& KT_SPRITE_PTN::operator=(const KT_SPRITE_PTN& other) {
    if (this == &other) return *this;
    const bool divided = other.ActiveIsDivided();
    RX = other.RX, RY = other.RY, RW = other.RW, RH = other.RH, CX = other.CX, CY = other.CY;
    U = other.U, V = other.V, UW = other.UW, VH = other.VH;
    AttackRaw = other.AttackRaw;
    DefenceRaw = other.DefenceRaw;
    AttackDiv = other.AttackDiv;
    DefenceDiv = other.DefenceDiv;
    BANK = other.BANK;
    UseDefList = other.UseDefList;
    SelectActive(divided);
    return *this;
}

KT_SPRITE_PTN::KT_SPRITE_PTN(KT_SPRITE_PTN&& other) noexcept {
    *this = std::move(other);
}

// Moves the hit lists but, like the copy, reads the source's choice first and re-points at this
// pattern's lists; the source's pointers stay on its own members.
KT_SPRITE_PTN& KT_SPRITE_PTN::operator=(KT_SPRITE_PTN&& other) noexcept {
    if (this == &other) return *this;
    const bool divided = other.ActiveIsDivided();
    RX = other.RX, RY = other.RY, RW = other.RW, RH = other.RH, CX = other.CX, CY = other.CY;
    U = other.U, V = other.V, UW = other.UW, VH = other.VH;
    AttackRaw = std::move(other.AttackRaw);
    DefenceRaw = std::move(other.DefenceRaw);
    AttackDiv = std::move(other.AttackDiv);
    DefenceDiv = std::move(other.DefenceDiv);
    BANK = other.BANK;
    UseDefList = other.UseDefList;
    SelectActive(divided);
    return *this;
}

void KT_SPRITE_PTN::SelectActive(bool divided) {
    pAttack = divided ? &AttackDiv : &AttackRaw;
    pDefence = divided ? &DefenceDiv : &DefenceRaw;
}

// ---- KT_SPRITE -------------------------------------------------------------------------------------------

namespace {

// Appends i in the given format to word to make a key: "ATTX" with 7 and "%03d" gives "ATTX007",
// and "PTNNO" with 7 and "%08d" gives "PTNNO00000007".
std::string Indexed(const char* word, int32_t i, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, i);
    return std::string(word) + text;
}

// w and h of a stored hit rectangle are clamped to 0..4096 (NaN counts as 0).
float ClampHitSize(float v) {
    return v >= 0.0f ? std::min(v, 4096.0f) : 0.0f;
}

// Reads `count` rectangles named <X><n>, <Y><n>, <W><n>, <H><n> ("%03d") into `list`, within `budget`.
void ReadHitList(KT_NODE& node, const char* prefix, int32_t count, KT_HITLIST& list, int64_t& budget) {
    const std::string x = std::string(prefix) + "X", y = std::string(prefix) + "Y";
    const std::string w = std::string(prefix) + "W", h = std::string(prefix) + "H";
    for (int32_t i = 0; i < count; ++i) {
        // The budget is shared by all of the sprite's lists, so once it runs out every later list
        // of every pattern reads nothing; each rectangle read costs one.
        if (budget <= 0) {
            DebugPrintf("KT_SPRITE: hit rectangles cut at %d of %d\n", i, count);
            return;
        }
        KT_HITRECT r;
        r.x = node.ReadFloat(Indexed(x.c_str(), i, "%03d"), 0.0f);
        r.y = node.ReadFloat(Indexed(y.c_str(), i, "%03d"), 0.0f);
        r.w = ClampHitSize(node.ReadFloat(Indexed(w.c_str(), i, "%03d"), 0.0f));
        r.h = ClampHitSize(node.ReadFloat(Indexed(h.c_str(), i, "%03d"), 0.0f));
        list.Append(r);
        --budget;
    }
}

void WriteHitList(KT_NODE& node, const char* prefix, const KT_HITLIST& list) {
    const std::string x = std::string(prefix) + "X", y = std::string(prefix) + "Y";
    const std::string w = std::string(prefix) + "W", h = std::string(prefix) + "H";
    for (int32_t i = 0; i < list.Count(); ++i) {
        KtWriteFloat(node, Indexed(x.c_str(), i, "%03d").c_str(), list[i].x);
        KtWriteFloat(node, Indexed(y.c_str(), i, "%03d").c_str(), list[i].y);
        KtWriteFloat(node, Indexed(w.c_str(), i, "%03d").c_str(), list[i].w);
        KtWriteFloat(node, Indexed(h.c_str(), i, "%03d").c_str(), list[i].h);
    }
}

// The cells of one axis of a rectangle: count, and offset and size of cell j.
struct AXIS_CELLS {
    int32_t count = 0;
    float size = 0;  // the rectangle's extent on this axis
    bool wide = false;

    // Cells are 8 pixels wide below 1024; from 1024 up, the first and last cells are 8 wide and
    // the inner ones 16. Extent 20: whole 20, count (20+7)/8 = 3. Extent 1030: count 1029/16+2 =
    // 66. A fractional part adds no cell but widens the last one (20.5 gives 3 cells, the last 4.5
    // wide).
    explicit AXIS_CELLS(float extent) : size(extent) {
        const int32_t whole = static_cast<int32_t>(extent);  // extent is 0..4096 here
        wide = extent >= 1024.0f;
        count = wide ? (whole - 1) / 16 + 2 : (whole + 7) / 8;
        if (whole < 1) count = 0;
    }
    float Width(int32_t j) const {
        // Narrow: every cell is 8 wide except the last, which takes the rest; extent 20 gives 8, 8
        // and 4.
        if (!wide) return j == count - 1 ? size - 8.0f * static_cast<float>(count - 1) : 8.0f;
        if (j == 0 || j == count - 1) return 8.0f;
        // Wide: the second-to-last cell takes what the 8-pixel ends and the 16-pixel inner cells
        // leave; extent 1030 gives 1030 - 16 - 16 × 63 = 6 for cell 64.
        if (j == count - 2) return size - 16.0f - 16.0f * static_cast<float>(count - 3);
        return 16.0f;
    }
    // Extent 1030: cell 1 starts at 8, cell 64 at 8 + 16 × 63 = 1016, and the last cell at 1030 -
    // 8 = 1022, so the cells meet without gaps.
    float Offset(int32_t j) const {
        if (!wide) return 8.0f * static_cast<float>(j);
        if (j == 0) return 0.0f;
        if (j == count - 1) return size - 8.0f;  // after the narrower second-to-last column
        return 8.0f + 16.0f * static_cast<float>(j - 1);
    }
};

}  // namespace

KT_SPRITE::KT_SPRITE() : KT_MNG(KT_KIND_SPRITE, KT_KIND_SPRITE) {}

KT_SPRITE::~KT_SPRITE() = default;

void KT_SPRITE::Subdivide(const KT_HITLIST& in, KT_HITLIST& out, int64_t& budget) {
    for (const KT_HITRECT& r : in) {
        const AXIS_CELLS columns(r.w), rows(r.h);
        // Counted in 64 bits; at the 4096 clamp an axis has 4095/16+2 = 257 cells, so one
        // rectangle can need 66049.
        const int64_t cells = int64_t(columns.count) * rows.count;
        // A rectangle whose cells don't fit is dropped whole, along with the rest of this list.
        // Setting budget to 0 means later calls add only rectangles that have no cells.
        if (cells > budget) {
            DebugPrintf("KT_SPRITE: hit cells cut (%lld more than allowed)\n",
                        static_cast<long long>(cells - budget));
            budget = 0;
            return;
        }
        budget -= cells;
        for (int32_t row = 0; row < rows.count; ++row)
            for (int32_t col = 0; col < columns.count; ++col)
                out.Append(KT_HITRECT{r.x + columns.Offset(col), r.y + rows.Offset(row), columns.Width(col),
                                      rows.Width(row)});
    }
}

void KT_SPRITE::Read(KT_NODE& node) {
    // Clears everything first, so reading into an existing sprite replaces its contents rather
    // than adding to them.
    Patterns.clear();
    Anims.clear();
    for (KT_TEXTURE& bank : Banks) bank.Clear();

    KT_MNG::Read(node);
    BUILDIN = node.ReadBool("BUILDIN", false);
    AutoDivide = node.ReadBool("AutoDivide", true);
    // A missing PTN_NUM or ANIM_NUM means no patterns or animations.
    const int32_t patternCount =
        node.HasKey("PTN_NUM") ? KtCappedCount(node.ReadInt("PTN_NUM", 0), "PTN_NUM") : 0;
    const int32_t animCount =
        node.HasKey("ANIM_NUM") ? KtCappedCount(node.ReadInt("ANIM_NUM", 0), "ANIM_NUM") : 0;

    // One budget covers raw rectangles, then subdivided cells, then animation frames, in that
    // order, so later kinds get only what earlier ones leave.
    int64_t budget = MAX_ELEMENTS;
    Patterns.reserve(static_cast<size_t>(patternCount));
    for (int32_t i = 0; i < patternCount; ++i) {
        KT_NODE& child = *node.FindIndexedChild("PTN", i);
        KT_SPRITE_PTN& ptn = Patterns.emplace_back();
        ptn.UseDefList = child.ReadBool("UseDefList", false);
        // Kept to 0..7 so it indexes Banks; 9 becomes 7 and -1 becomes 0.
        ptn.BANK = std::clamp(child.ReadInt("BANK", 0), 0, BANK_COUNT - 1);
        ptn.RX = child.ReadFloat("RX", 0.0f);
        ptn.RY = child.ReadFloat("RY", 0.0f);
        ptn.RW = child.ReadFloat("RW", 0.0f);
        ptn.RH = child.ReadFloat("RH", 0.0f);
        ptn.CX = child.ReadFloat("CX", 0.0f);
        ptn.CY = child.ReadFloat("CY", 0.0f);
        const int32_t attacks = KtCappedCount(child.ReadInt("ATTNUM", 0), "ATTNUM");
        const int32_t defences = KtCappedCount(child.ReadInt("DEFNUM", 0), "DEFNUM");
        ReadHitList(child, "ATT", attacks, ptn.AttackRaw, budget);
        ReadHitList(child, "DEF", defences, ptn.DefenceRaw, budget);
    }
    // Both the raw and the subdivided lists are always built; AutoDivide only chooses which ones
    // the pattern points at.
    for (KT_SPRITE_PTN& ptn : Patterns) {
        Subdivide(ptn.AttackRaw, ptn.AttackDiv, budget);
        Subdivide(ptn.DefenceRaw, ptn.DefenceDiv, budget);
        ptn.SelectActive(AutoDivide);
    }

    Anims.reserve(static_cast<size_t>(animCount));
    for (int32_t k = 0; k < animCount; ++k) {
        KT_NODE& child = *node.FindIndexedChild("ANIM", k);
        KT_SPRITE_ANIM& anim = Anims.emplace_back();
        anim.LOOP = child.ReadInt("LOOP", 0);
        // An animation without FRAMENUM keeps its LOOP and gets no frames.
        if (!child.HasKey("FRAMENUM")) continue;
        const int32_t frames = KtCappedCount(child.ReadInt("FRAMENUM", 0), "FRAMENUM");
        for (int32_t f = 0; f < frames; ++f) {
            if (budget <= 0) {
                DebugPrintf("KT_SPRITE: animation frames cut at %d of %d\n", f, frames);
                break;
            }
            KT_SPRITE_FRAME frame;
            frame.PTNNO = child.ReadInt(Indexed("PTNNO", f, "%08d"), 0);
            frame.COUNT = child.ReadInt(Indexed("COUNT", f, "%08d"), 0);
            anim.Frames.Append(frame);
            --budget;
        }
    }

    for (int32_t b = 0; b < BANK_COUNT; ++b) Banks[b].Read(*node.FindIndexedChild("BANK", b));
}

void KT_SPRITE::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    KtWriteBool(node, "BUILDIN", BUILDIN);
    KtWriteBool(node, "AutoDivide", AutoDivide);
    KtWriteInt(node, "PTN_NUM", static_cast<int32_t>(Patterns.size()));
    KtWriteInt(node, "ANIM_NUM", static_cast<int32_t>(Anims.size()));
    for (size_t i = 0; i < Patterns.size(); ++i) {
        const KT_SPRITE_PTN& ptn = Patterns[i];
        KT_NODE& child = *node.CreateIndexedChild("PTN", static_cast<int32_t>(i));
        KtWriteBool(child, "UseDefList", ptn.UseDefList);
        KtWriteInt(child, "BANK", ptn.BANK);
        KtWriteFloat(child, "RX", ptn.RX);
        KtWriteFloat(child, "RY", ptn.RY);
        KtWriteFloat(child, "RW", ptn.RW);
        KtWriteFloat(child, "RH", ptn.RH);
        KtWriteFloat(child, "CX", ptn.CX);
        KtWriteFloat(child, "CY", ptn.CY);
        // Only the raw hit lists are written, with counts taken from their sizes; the subdivided
        // cells are rebuilt on the next Read.
        KtWriteInt(child, "ATTNUM", ptn.AttackRaw.Count());
        KtWriteInt(child, "DEFNUM", ptn.DefenceRaw.Count());
        WriteHitList(child, "ATT", ptn.AttackRaw);
        WriteHitList(child, "DEF", ptn.DefenceRaw);
    }
    for (size_t k = 0; k < Anims.size(); ++k) {
        const KT_SPRITE_ANIM& anim = Anims[k];
        KT_NODE& child = *node.CreateIndexedChild("ANIM", static_cast<int32_t>(k));
        KtWriteInt(child, "LOOP", anim.LOOP);
        KtWriteInt(child, "FRAMENUM", anim.Frames.Count());
        for (int32_t f = 0; f < anim.Frames.Count(); ++f) {
            KtWriteInt(child, Indexed("PTNNO", f, "%08d").c_str(), anim.Frames[f].PTNNO);
            KtWriteInt(child, Indexed("COUNT", f, "%08d").c_str(), anim.Frames[f].COUNT);
        }
    }
    for (int32_t b = 0; b < BANK_COUNT; ++b) Banks[b].Write(*node.CreateIndexedChild("BANK", b));
}

void KT_SPRITE::CollectFiles(std::vector<std::string>& files) const {
    for (const KT_TEXTURE& bank : Banks) bank.CollectFiles(files);
}

void KT_SPRITE::Acquire() {
    for (KT_TEXTURE& bank : Banks) bank.Acquire(Pack());
}

void KT_SPRITE::Release() {
    for (KT_TEXTURE& bank : Banks) bank.Release();
}

bool KT_SPRITE::IsReady() {
    // Ready only when all eight banks are; stops at the first that isn't.
    for (KT_TEXTURE& bank : Banks)
        if (!bank.IsReady(Pack())) return false;
    return true;
}

// Banks are built before the patterns because each pattern's texture coordinates use its bank's
// InvSizeX and InvSizeY.
void KT_SPRITE::Build() {
    for (KT_TEXTURE& bank : Banks) bank.Build(Assets());
    for (KT_SPRITE_PTN& ptn : Patterns) {
        // Clamped again here so an out-of-range BANK never indexes past Banks.
        const KT_TEXTURE& bank = Banks[std::clamp(ptn.BANK, 0, BANK_COUNT - 1)];
        // Pixels are multiplied by the bank's inverse size: RX 32 with InvSizeX 1/256 gives U
        // 0.125.
        ptn.U = ptn.RX * bank.InvSizeX;
        ptn.V = ptn.RY * bank.InvSizeY;
        ptn.UW = ptn.RW * bank.InvSizeX;
        ptn.VH = ptn.RH * bank.InvSizeY;
    }
}
