/*
 * Reads and writes the bullet and weapon definitions of a player record, and derives each bullet's
 * turned offset and speed. A weapon's Read clears its bullets and reads its own keys. It then
 * reads each BULLET:n child through KT_PLAYER_BULLET::Read, which ends by filling the turned
 * pairs. Bullets whose level no weapon level can reach are dropped, and Write stores only the kept
 * bullets, numbered from 0.
 */
#include "project/kt_player_weapon.h"

#include <algorithm>

#include "data/debug.h"
#include "data/kt_node.h"
#include "project/kt_mng.h"
#include "project/kt_write_trace.h"

namespace {

int32_t Negate(int32_t v) {
    // For v = 5 this gives -5. Only v = INT32_MIN has a negation above INT32_MAX, so it is the
    // only value the cap changes.
    return static_cast<int32_t>(std::min<int64_t>(-int64_t(v), INT32_MAX));
}

}  // namespace

void KT_PLAYER_BULLET::UpdateTurned() {
    // This is a quarter turn: OFFSETX 10 and OFFSETY 4 give TurnedOffsetX -4 and TurnedOffsetY 10,
    // and the speeds turn the same way.
    TurnedOffsetX = Negate(OFFSETY);
    TurnedOffsetY = OFFSETX;
    TurnedSpeedX = Negate(SPEEDY);
    TurnedSpeedY = SPEEDX;
}

void KT_PLAYER_BULLET::Read(KT_NODE& node) {
    OBJGUID = KT_REF(node.ReadInt("OBJGUID", 0));
    SNDGUID = KT_REF(node.ReadInt("SNDGUID", 0));
    LEVEL = node.ReadInt("LEVEL", 0);
    REPEAT = node.ReadInt("REPEAT", 0);
    DELAY = node.ReadInt("DELAY", 0);
    PTNNO = node.ReadInt("PTNNO", 0);
    OFFSETX = node.ReadInt("OFFSETX", 0);
    OFFSETY = node.ReadInt("OFFSETY", 0);
    SPEEDX = node.ReadInt("SPEEDX", 0);
    SPEEDY = node.ReadInt("SPEEDY", 0);
    WINDER = node.ReadInt("WINDER", 0);
    POWER = node.ReadInt("POWER", 0);
    SWING = node.ReadInt("SWING", 0);
    SWINGS = node.ReadInt("SWINGS", 0);
    SWINGE = node.ReadInt("SWINGE", 0);
    SWINGTIME = node.ReadInt("SWINGTIME", 0);
    SHOTMAX = node.ReadInt("SHOTMAX", 0);
    SHOTMIN = node.ReadInt("SHOTMIN", 0);
    GAUGE = node.ReadInt("GAUGE", 0);
    GAUGESEL = node.ReadInt("GAUGESEL", 0);
    if (GAUGESEL < 0 || GAUGESEL > MAX_GAUGESEL) GAUGESEL = 0;
    // The turned pairs are recomputed on every read, so code that changes OFFSET or SPEED
    // afterwards must call UpdateTurned again; Write never stores them.
    UpdateTurned();
}

void KT_PLAYER_BULLET::Write(KT_NODE& node) const {
    KtWriteInt(node, "OBJGUID", OBJGUID.GUID);
    KtWriteInt(node, "SNDGUID", SNDGUID.GUID);
    KtWriteInt(node, "LEVEL", LEVEL);
    KtWriteInt(node, "REPEAT", REPEAT);
    KtWriteInt(node, "DELAY", DELAY);
    KtWriteInt(node, "PTNNO", PTNNO);
    KtWriteInt(node, "OFFSETX", OFFSETX);
    KtWriteInt(node, "OFFSETY", OFFSETY);
    KtWriteInt(node, "SPEEDX", SPEEDX);
    KtWriteInt(node, "SPEEDY", SPEEDY);
    KtWriteInt(node, "WINDER", WINDER);
    KtWriteInt(node, "POWER", POWER);
    KtWriteInt(node, "SWING", SWING);
    KtWriteInt(node, "SWINGS", SWINGS);
    KtWriteInt(node, "SWINGE", SWINGE);
    KtWriteInt(node, "SWINGTIME", SWINGTIME);
    KtWriteInt(node, "SHOTMAX", SHOTMAX);
    KtWriteInt(node, "SHOTMIN", SHOTMIN);
    KtWriteInt(node, "GAUGE", GAUGE);
    KtWriteInt(node, "GAUGESEL", GAUGESEL);
}

void KT_PLAYER_WEAPON::Read(KT_NODE& node) {
    // Cleared first so that reading into a weapon already in use does not append to its old
    // bullets.
    Bullets.clear();
    NAME = node.ReadString("NAME", "");
    // MAXPOWER 12 reads as 7, and -1 reads as 0.
    MAXPOWER = std::clamp(node.ReadInt("MAXPOWER", 0), 0, KT_PLAYER_BULLET::MAX_LEVEL);
    KIND = node.ReadInt("KIND", 0);
    SUBTYPE = node.ReadInt("SUBTYPE", 0);
    OPTIONID = node.ReadInt("OPTIONID", 0);
    SKIP = node.ReadBool("SKIP", false);
    const int32_t count = KtCappedCount(node.ReadInt("BULLETNUM", 0), "KT_PLAYER_WEAPON BULLETNUM");
    for (int32_t n = 0; n < count; ++n) {
        KT_PLAYER_BULLET b;
        b.Read(*node.FindIndexedChild("BULLET", n));
        if (b.LEVEL < 0 || b.LEVEL > KT_PLAYER_BULLET::MAX_LEVEL) {
            DebugPrintf("KT_PLAYER_WEAPON: bullet %d of level %d dropped\n", n, b.LEVEL);
            continue;
        }
        Bullets.push_back(b);
    }
}

void KT_PLAYER_WEAPON::Write(KT_NODE& node) const {
    KtWriteString(node, "NAME", NAME);
    KtWriteInt(node, "MAXPOWER", MAXPOWER);
    KtWriteInt(node, "KIND", KIND);
    KtWriteInt(node, "SUBTYPE", SUBTYPE);
    KtWriteInt(node, "OPTIONID", OPTIONID);
    KtWriteBool(node, "SKIP", SKIP);
    // The count written is that of the kept bullets, so a read that dropped bullet 1 of 3 writes
    // BULLETNUM 2, with the survivors as BULLET:0 and BULLET:1.
    KtWriteInt(node, "BULLETNUM", static_cast<int32_t>(Bullets.size()));
    for (size_t n = 0; n < Bullets.size(); ++n)
        Bullets[n].Write(*node.CreateIndexedChild("BULLET", static_cast<int32_t>(n)));
}
