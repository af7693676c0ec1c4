/*
 * Reads, writes, links and prepares the player record together with its gauges, options and
 * power-up entries. Read first clears references and lists, then reads the base keys and its own
 * keys. It clamps several ranges, replaces bad button codes and drops weapons of invalid kind;
 * Write emits the same keys. Link resolves references through the owning project. CollectObjects
 * then fills Objects with the referenced characters and whatever the shared walker reaches from
 * them. Acquire, Release, IsReady and Build only visit Objects, so they have nothing to visit
 * until CollectObjects has run.
 */
#include "project/kt_player.h"

#include <algorithm>
#include <cstdio>

#include "data/debug.h"
#include "data/kt_node.h"
#include "project/kt_collect_walk.h"
#include "project/kt_project.h"
#include "project/kt_write_trace.h"

namespace {

// Clamps a 64-bit value into the int32 range. For example, negating INT32_MIN in 64 bits gives
// 2147483648, which saturates to 2147483647.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Reads 16 pairs of keys, ITEM_ENABLEDnn and ITEM_PARAMnn; missing keys give false and 0. The
// longest key, ITEM_ENABLED15, fits the 32-byte buffer.
void ReadItems(KT_NODE& node, std::array<bool, 16>& enabled, std::array<int32_t, 16>& params) {
    char key[32];
    for (int32_t i = 0; i < 16; ++i) {
        std::snprintf(key, sizeof key, "ITEM_ENABLED%02d", i);
        enabled[i] = node.ReadBool(key, false);
        std::snprintf(key, sizeof key, "ITEM_PARAM%02d", i);
        params[i] = node.ReadInt(key, 0);
    }
}

// Uses the same key names and order as ReadItems, so the items read back unchanged.
void WriteItems(KT_NODE& node, const std::array<bool, 16>& enabled, const std::array<int32_t, 16>& params) {
    char key[32];
    for (int32_t i = 0; i < 16; ++i) {
        std::snprintf(key, sizeof key, "ITEM_ENABLED%02d", i);
        KtWriteBool(node, key, enabled[i]);
        std::snprintf(key, sizeof key, "ITEM_PARAM%02d", i);
        KtWriteInt(node, key, params[i]);
    }
}

}  // namespace

// ---- gauge, option, panel entry -----------------------------------------------------------------------

void KT_PLAYER_GAUGE::Read(KT_NODE& node) {
    // Every field is overwritten, and missing keys give false, empty, 0 or no reference. EFFECTnn
    // and MINEFFECTnn are read interleaved for each index.
    ENABLED = node.ReadBool("ENABLED", false);
    SUPPRESSDEC = node.ReadBool("SUPPRESSDEC", false);
    TITLE = node.ReadString("TITLE", "");
    MAX = node.ReadInt("MAX", 0);
    // Only the GUID number is stored here; the reference is resolved later by KT_PLAYER::Link.
    OBJGUID = KT_REF(node.ReadInt("OBJGUID", 0));
    MINOBJGUID = KT_REF(node.ReadInt("MINOBJGUID", 0));
    ENABLEDMAX = node.ReadBool("ENABLEDMAX", false);
    ENABLEDMIN = node.ReadBool("ENABLEDMIN", false);
    char key[32];
    for (int32_t i = 0; i < EFFECT_COUNT; ++i) {
        std::snprintf(key, sizeof key, "EFFECT%02d", i);
        EFFECT[i] = node.ReadBool(key, false);
        std::snprintf(key, sizeof key, "MINEFFECT%02d", i);
        MINEFFECT[i] = node.ReadBool(key, false);
    }
    for (int32_t i = 0; i < INCREMENT_COUNT; ++i) {
        std::snprintf(key, sizeof key, "INCREMENT%02d", i);
        INCREMENT[i] = node.ReadInt(key, 0);
    }
}

void KT_PLAYER_GAUGE::Write(KT_NODE& node) const {
    KtWriteBool(node, "ENABLED", ENABLED);
    KtWriteBool(node, "SUPPRESSDEC", SUPPRESSDEC);
    KtWriteString(node, "TITLE", TITLE);
    KtWriteInt(node, "MAX", MAX);
    // References are written by their GUID number, whether or not Link has resolved them.
    KtWriteInt(node, "OBJGUID", OBJGUID.GUID);
    KtWriteInt(node, "MINOBJGUID", MINOBJGUID.GUID);
    KtWriteBool(node, "ENABLEDMAX", ENABLEDMAX);
    KtWriteBool(node, "ENABLEDMIN", ENABLEDMIN);
    char key[32];
    for (int32_t i = 0; i < EFFECT_COUNT; ++i) {
        std::snprintf(key, sizeof key, "EFFECT%02d", i);
        KtWriteBool(node, key, EFFECT[i]);
        std::snprintf(key, sizeof key, "MINEFFECT%02d", i);
        KtWriteBool(node, key, MINEFFECT[i]);
    }
    for (int32_t i = 0; i < INCREMENT_COUNT; ++i) {
        std::snprintf(key, sizeof key, "INCREMENT%02d", i);
        KtWriteInt(node, key, INCREMENT[i]);
    }
}

// Fills the upper STORED_PLACEMENTS entries from the lower ones turned a quarter turn: (X, Y, ANG,
// SPD) becomes (-Y, X, ANG+90, SPD). For example, (10, 20, 45, 3) becomes (-20, 10, 135, 3).
// Saturate keeps -Y and ANG+90 within int32 at the extremes. The indexing needs Placement to hold
// at least twice STORED_PLACEMENTS entries.
void KT_PLAYER_OPTION::DerivePlacements() {
    for (int32_t n = 0; n < STORED_PLACEMENTS; ++n) {
        const KT_PLAYER_PLACEMENT& p = Placement[n];
        Placement[n + STORED_PLACEMENTS] = {Saturate(-int64_t(p.Y)), p.X, Saturate(int64_t(p.ANG) + 90),
                                            p.SPD};
    }
}

void KT_PLAYER_OPTION::Read(KT_NODE& node) {
    COMMON = node.ReadBool("COMMON", false);
    AUTOROLL = node.ReadBool("AUTOROLL", false);
    PRESSB = node.ReadBool("PRESSB", false);
    PARAMB = node.ReadBool("PARAMB", false);
    ADJUSTPOS = node.ReadBool("ADJUSTPOS", false);
    ADJUSTANG = node.ReadBool("ADJUSTANG", false);
    TYPE = node.ReadInt("TYPE", 0);
    DIR = node.ReadInt("DIR", 0);
    // Out-of-range values are clamped, so a stored -5 becomes 0.
    MOVEDELAY = std::clamp(node.ReadInt("MOVEDELAY", 0), 0, MAX_MOVEDELAY);
    TRACEDELAY = node.ReadInt("TRACEDELAY", 0);
    SWITCHNUM = node.ReadInt("SWITCHNUM", 0);
    OBJECTGUID0 = KT_REF(node.ReadInt("OBJECTGUID0", 0));
    PARAM_A = node.ReadInt("PARAM_A", 0);
    PARAM_B = node.ReadInt("PARAM_B", 0);
    // Zero, a negative value or a missing key becomes 4, so after Read SWITCHNUM is at least 1.
    if (SWITCHNUM <= 0) SWITCHNUM = 4;
    char key[32];
    for (int32_t n = 0; n < STORED_PLACEMENTS; ++n) {
        KT_PLAYER_PLACEMENT& p = Placement[n];
        std::snprintf(key, sizeof key, "OFFSET_X%02d", n);
        p.X = node.ReadInt(key, 0);
        std::snprintf(key, sizeof key, "OFFSET_Y%02d", n);
        p.Y = node.ReadInt(key, 0);
        std::snprintf(key, sizeof key, "OFFSET_ANG%02d", n);
        p.ANG = node.ReadInt(key, 0);
        std::snprintf(key, sizeof key, "OFFSET_SPD%02d", n);
        p.SPD = node.ReadInt(key, 0);
    }
    // Only the lower half is stored, and Write writes only that half. The upper half is rebuilt
    // here on every read, so changes made directly to it are not kept.
    DerivePlacements();
}

void KT_PLAYER_OPTION::Write(KT_NODE& node) const {
    KtWriteBool(node, "COMMON", COMMON);
    KtWriteBool(node, "AUTOROLL", AUTOROLL);
    KtWriteBool(node, "PRESSB", PRESSB);
    KtWriteBool(node, "PARAMB", PARAMB);
    KtWriteBool(node, "ADJUSTPOS", ADJUSTPOS);
    KtWriteBool(node, "ADJUSTANG", ADJUSTANG);
    KtWriteInt(node, "TYPE", TYPE);
    KtWriteInt(node, "DIR", DIR);
    KtWriteInt(node, "MOVEDELAY", MOVEDELAY);
    KtWriteInt(node, "TRACEDELAY", TRACEDELAY);
    KtWriteInt(node, "SWITCHNUM", SWITCHNUM);
    KtWriteInt(node, "OBJECTGUID0", OBJECTGUID0.GUID);
    KtWriteInt(node, "PARAM_A", PARAM_A);
    KtWriteInt(node, "PARAM_B", PARAM_B);
    char key[32];
    for (int32_t n = 0; n < STORED_PLACEMENTS; ++n) {
        const KT_PLAYER_PLACEMENT& p = Placement[n];
        std::snprintf(key, sizeof key, "OFFSET_X%02d", n);
        KtWriteInt(node, key, p.X);
        std::snprintf(key, sizeof key, "OFFSET_Y%02d", n);
        KtWriteInt(node, key, p.Y);
        std::snprintf(key, sizeof key, "OFFSET_ANG%02d", n);
        KtWriteInt(node, key, p.ANG);
        std::snprintf(key, sizeof key, "OFFSET_SPD%02d", n);
        KtWriteInt(node, key, p.SPD);
    }
}

void KT_PLAYER_POW::Read(KT_NODE& node) {
    NAME.clear();
    PTNNO = node.ReadInt("PTNNO", 0);
    SEGUID = KT_REF(node.ReadInt("SEGUID", 0));
    ITEMGAUGE = node.ReadInt("ITEMGAUGE", 0);
    NAME = node.ReadString("NAME", "");
    // The 16 item flags and parameters use the same keys as the template's item settings.
    ReadItems(node, ITEM_ENABLED, ITEM_PARAM);
}

void KT_PLAYER_POW::Write(KT_NODE& node) const {
    KtWriteInt(node, "PTNNO", PTNNO);
    KtWriteInt(node, "SEGUID", SEGUID.GUID);
    KtWriteInt(node, "ITEMGAUGE", ITEMGAUGE);
    KtWriteString(node, "NAME", NAME);
    WriteItems(node, ITEM_ENABLED, ITEM_PARAM);
}

// ---- KT_PLAYER ----------------------------------------------------------------------------------------

KT_PLAYER::KT_PLAYER() : KT_MNG(KT_KIND_PLAYER, KT_KIND_PLAYER) {
    // Matches the read default of 100 for missing SPDRATIOnn keys.
    SPDRATIO.fill(100);
}

KT_PLAYER::~KT_PLAYER() = default;

// Gauges and options are fixed arrays, so only their references are reset; Read overwrites their
// other fields anyway. Objects is emptied too, so the asset calls visit nothing until
// CollectObjects runs again.
void KT_PLAYER::Clear() {
    OBJGUID = KT_REF();
    DEADITEMGUID = KT_REF();
    POWSPRITE = KT_REF();
    Weapons.clear();
    Pows.clear();
    for (KT_PLAYER_GAUGE& g : Gauges) {
        g.OBJGUID = KT_REF();
        g.MINOBJGUID = KT_REF();
    }
    for (KT_PLAYER_OPTION& o : Options) o.OBJECTGUID0 = KT_REF();
    Objects.clear();
}

void KT_PLAYER::Read(KT_NODE& node) {
    // Clearing first keeps weapons and power-up entries from piling up across repeated reads.
    Clear();
    KT_MNG::Read(node);
    OBJGUID = KT_REF(node.ReadInt("OBJGUID", 0));
    DEADITEMGUID = KT_REF(node.ReadInt("DEADITEMGUID", 0));
    // MAXSPEED indexes the speed tables, so it is clamped to 0..SPEED_LEVELS-1. A stored 99
    // becomes SPEED_LEVELS-1.
    MAXSPEED = std::clamp(node.ReadInt("MAXSPEED", 0), 0, SPEED_LEVELS - 1);
    MAXPOWER = node.ReadInt("MAXPOWER", 0);
    SUPMAIN = node.ReadInt("SUPMAIN", 0);
    SUPALL = node.ReadInt("SUPALL", 0);
    BOMBMUTEK = node.ReadInt("BOMBMUTEK", 0);
    DEADMUTEK = node.ReadInt("DEADMUTEK", 0);
    // MAXOPTION is a count, so OPTION_COUNT itself is allowed here, unlike the index clamp above.
    MAXOPTION = std::clamp(node.ReadInt("MAXOPTION", 0), 0, OPTION_COUNT);
    INITOPTION = node.ReadInt("INITOPTION", 0);
    POWERUPTYPE = node.ReadInt("POWERUPTYPE", 0);
    POWSPRITE = KT_REF(node.ReadInt("POWSPRITE", 0));
    BASEPTNNO = node.ReadInt("BASEPTNNO", 0);
    BTNPRESS = node.ReadInt("BTNPRESS", 0);
    BTNSLOW = node.ReadInt("BTNSLOW", 0);
    BTNBURST = node.ReadInt("BTNBURST", 0);
    // A missing colour reads as -1, which casts to 0xFFFFFFFF. Write casts it back to -1, so the
    // value round-trips.
    COLOR0 = static_cast<uint32_t>(node.ReadInt("COLOR0", -1));
    COLOR1 = static_cast<uint32_t>(node.ReadInt("COLOR1", -1));
    SPEEDLOOP = node.ReadBool("SPEEDLOOP", false);
    POWDIS = node.ReadBool("POWDIS", false);
    // Unlike the other flags, a missing DISABLE90 reads as true.
    DISABLE90 = node.ReadBool("DISABLE90", true);

    char key[32];
    for (int32_t i = 0; i < SPEED_LEVELS; ++i) {
        std::snprintf(key, sizeof key, "SPDNOR%02d", i);
        SPDNOR[i] = node.ReadInt(key, 0);
        std::snprintf(key, sizeof key, "SPDMIN%02d", i);
        SPDMIN[i] = node.ReadInt(key, 0);
        std::snprintf(key, sizeof key, "SPDMAX%02d", i);
        SPDMAX[i] = node.ReadInt(key, 0);
    }
    for (int32_t i = 0; i < DIR_SLOTS; ++i) {
        std::snprintf(key, sizeof key, "PATTERN%02d", i);
        PATTERN[i] = node.ReadInt(key, 0);
        std::snprintf(key, sizeof key, "SPDRATIO%02d", i);
        SPDRATIO[i] = node.ReadInt(key, 100);
    }
    for (int32_t i = 0; i < BUTTON_COUNT; ++i) {
        std::snprintf(key, sizeof key, "BUTTON%02d", i);
        const int32_t code = node.ReadInt(key, 0);
        // Codes outside 0..MAX_PADCODE become 0; a stored -1, for example, reads as 0.
        BUTTON[i] = (code >= 0 && code <= MAX_PADCODE) ? code : 0;
    }

    // Weapons of invalid kind are logged and skipped, so later weapons move down: a valid WEAPON:3
    // after one dropped weapon becomes Weapons[2]. Write renumbers the children from 0, so a
    // dropped weapon is gone after the next save.
    const int32_t weaponCount = KtCappedCount(node.ReadInt("WEAPONNUM", 0), "KT_PLAYER WEAPONNUM");
    for (int32_t i = 0; i < weaponCount; ++i) {
        KT_PLAYER_WEAPON w;
        w.Read(*node.FindIndexedChild("WEAPON", i));
        if (!w.HasValidKind()) {
            DebugPrintf("KT_PLAYER: weapon %d of kind %d dropped\n", i, w.KIND);
            continue;
        }
        Weapons.push_back(std::move(w));
    }
    const int32_t powCount = KtCappedCount(node.ReadInt("POWNUM", 0), "KT_PLAYER POWNUM");
    // Power-up entries are never filtered: each of the POWNUM children is read in place.
    Pows.resize(static_cast<size_t>(powCount));
    for (int32_t i = 0; i < powCount; ++i) Pows[i].Read(*node.FindIndexedChild("POW", i));
    // All GAUGE_COUNT gauges and OPTION_COUNT options are read, whatever MAXOPTION says.
    for (int32_t i = 0; i < GAUGE_COUNT; ++i) Gauges[i].Read(*node.FindIndexedChild("GAUGE", i));
    for (int32_t i = 0; i < OPTION_COUNT; ++i) Options[i].Read(*node.FindIndexedChild("OPTION", i));
}

void KT_PLAYER::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    KtWriteInt(node, "OBJGUID", OBJGUID.GUID);
    KtWriteInt(node, "DEADITEMGUID", DEADITEMGUID.GUID);
    KtWriteInt(node, "MAXSPEED", MAXSPEED);
    KtWriteInt(node, "MAXPOWER", MAXPOWER);
    KtWriteInt(node, "SUPMAIN", SUPMAIN);
    KtWriteInt(node, "SUPALL", SUPALL);
    KtWriteInt(node, "BOMBMUTEK", BOMBMUTEK);
    KtWriteInt(node, "DEADMUTEK", DEADMUTEK);
    KtWriteInt(node, "MAXOPTION", MAXOPTION);
    KtWriteInt(node, "INITOPTION", INITOPTION);
    KtWriteInt(node, "POWERUPTYPE", POWERUPTYPE);
    KtWriteInt(node, "POWSPRITE", POWSPRITE.GUID);
    KtWriteInt(node, "BASEPTNNO", BASEPTNNO);
    KtWriteInt(node, "BTNPRESS", BTNPRESS);
    KtWriteInt(node, "BTNSLOW", BTNSLOW);
    KtWriteInt(node, "BTNBURST", BTNBURST);
    KtWriteInt(node, "COLOR0", static_cast<int32_t>(COLOR0));
    KtWriteInt(node, "COLOR1", static_cast<int32_t>(COLOR1));
    KtWriteBool(node, "SPEEDLOOP", SPEEDLOOP);
    KtWriteBool(node, "POWDIS", POWDIS);
    KtWriteBool(node, "DISABLE90", DISABLE90);
    char key[32];
    for (int32_t i = 0; i < SPEED_LEVELS; ++i) {
        std::snprintf(key, sizeof key, "SPDNOR%02d", i);
        KtWriteInt(node, key, SPDNOR[i]);
        std::snprintf(key, sizeof key, "SPDMIN%02d", i);
        KtWriteInt(node, key, SPDMIN[i]);
        std::snprintf(key, sizeof key, "SPDMAX%02d", i);
        KtWriteInt(node, key, SPDMAX[i]);
    }
    for (int32_t i = 0; i < DIR_SLOTS; ++i) {
        std::snprintf(key, sizeof key, "PATTERN%02d", i);
        KtWriteInt(node, key, PATTERN[i]);
        std::snprintf(key, sizeof key, "SPDRATIO%02d", i);
        KtWriteInt(node, key, SPDRATIO[i]);
    }
    for (int32_t i = 0; i < BUTTON_COUNT; ++i) {
        std::snprintf(key, sizeof key, "BUTTON%02d", i);
        KtWriteInt(node, key, BUTTON[i]);
    }
    // The counts come from the current list sizes, matching the children written right after them.
    KtWriteInt(node, "WEAPONNUM", static_cast<int32_t>(Weapons.size()));
    for (size_t i = 0; i < Weapons.size(); ++i)
        Weapons[i].Write(*node.CreateIndexedChild("WEAPON", static_cast<int32_t>(i)));
    KtWriteInt(node, "POWNUM", static_cast<int32_t>(Pows.size()));
    for (size_t i = 0; i < Pows.size(); ++i)
        Pows[i].Write(*node.CreateIndexedChild("POW", static_cast<int32_t>(i)));
    for (int32_t i = 0; i < GAUGE_COUNT; ++i) Gauges[i].Write(*node.CreateIndexedChild("GAUGE", i));
    for (int32_t i = 0; i < OPTION_COUNT; ++i) Options[i].Write(*node.CreateIndexedChild("OPTION", i));
}

void KT_PLAYER::Link() {
    // Without an owning project nothing is linked, and every reference keeps only its GUID number.
    if (pProject == nullptr) return;
    KT_PROJECT& p = *pProject;
    OBJGUID.Link(p);
    DEADITEMGUID.Link(p);
    POWSPRITE.Link(p);
    // Of each weapon, only its bullets' object and sound references are resolved.
    for (KT_PLAYER_WEAPON& w : Weapons)
        for (KT_PLAYER_BULLET& b : w.Bullets) {
            b.OBJGUID.Link(p);
            b.SNDGUID.Link(p);
        }
    for (KT_PLAYER_GAUGE& g : Gauges) {
        g.OBJGUID.Link(p);
        g.MINOBJGUID.Link(p);
    }
    for (KT_PLAYER_OPTION& o : Options) o.OBJECTGUID0.Link(p);
    for (KT_PLAYER_POW& pow : Pows) pow.SEGUID.Link(p);
}

// Forwards to the shared walker, passing the depth through unchanged.
void KT_PLAYER::CollectObjectsFrom(const KT_REF& ref, int32_t depth, std::vector<KT_REF>& out) {
    KtCollectObjectsFrom(ref, depth, out);
}

void KT_PLAYER::CollectObjects() {
    // Runs once before any walk below, and only when a project is attached; without one, the walks
    // still run.
    if (pProject != nullptr) KtResetWalkDepth(*pProject);
    Objects.clear();
    // Appends the reference itself first, then whatever the shared walker collects from it at
    // KT_WALK_DEPTH.
    auto walk = [this](const KT_REF& ref) {
        Objects.push_back(ref);
        KtCollectObjectsFrom(ref, KT_WALK_DEPTH, Objects);
    };
    // OBJGUID and DEADITEMGUID are walked even when unresolved, and POWSPRITE is only appended,
    // not walked. Objects can therefore hold null or repeated entries; the four asset calls skip
    // the null ones.
    walk(OBJGUID);
    walk(DEADITEMGUID);
    Objects.push_back(POWSPRITE);
    for (const KT_PLAYER_WEAPON& w : Weapons)
        for (const KT_PLAYER_BULLET& b : w.Bullets)
            if (b.OBJGUID.Raw() != nullptr) walk(b.OBJGUID);
    for (const KT_PLAYER_GAUGE& g : Gauges) {
        if (g.OBJGUID.Raw() != nullptr) walk(g.OBJGUID);
        if (g.MINOBJGUID.Raw() != nullptr) walk(g.MINOBJGUID);
    }
    for (const KT_PLAYER_OPTION& o : Options)
        if (o.OBJECTGUID0.Raw() != nullptr) walk(o.OBJECTGUID0);
}

void KT_PLAYER::Acquire() {
    // When Entered is false, the call returns without visiting Objects.
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    for (KT_REF& ref : Objects)
        if (KT_MNG* r = ref.Raw()) r->Acquire();
}

void KT_PLAYER::Release() {
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    for (KT_REF& ref : Objects)
        if (KT_MNG* r = ref.Raw()) r->Release();
}

bool KT_PLAYER::IsReady() {
    PASS_GUARD guard(*this);
    // When the guard is not entered, the call reports ready, so that pass never holds up
    // readiness.
    if (!guard.Entered()) return true;
    for (KT_REF& ref : Objects)
        if (KT_MNG* r = ref.Raw(); r != nullptr && !r->IsReady()) return false;
    return true;
}

void KT_PLAYER::Build() {
    // Entries are built in Objects order, starting with OBJGUID and whatever it reaches.
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    for (KT_REF& ref : Objects)
        if (KT_MNG* r = ref.Raw()) r->Build();
}
