/*
 * Reads and writes the bullet-pattern record in the node tree. The base record keys go first
 * through KT_MNG, then the integers and LOCK, then the six ranges, each in a child named after its
 * field. Read and Write use the same keys and the same order.
 */
#include "project/kt_danmak.h"

#include "data/kt_node.h"
#include "project/kt_write_trace.h"

KT_DANMAK::KT_DANMAK() : KT_MNG(KT_KIND_DANMAK, KT_KIND_DANMAK) {}

void KT_DANMAK::Read(KT_NODE& node) {
    KT_MNG::Read(node);
    // Missing keys read 0, not the constructor's values. For example, a stored pattern without
    // LIFEFRAME gets 0 steps instead of 60.
    ADDPOSX = node.ReadInt("ADDPOSX", 0);
    ADDPOSY = node.ReadInt("ADDPOSY", 0);
    ADDANGLE = node.ReadInt("ADDANGLE", 0);
    ADDSPEED = node.ReadInt("ADDSPEED", 0);
    TARGETMODE = node.ReadInt("TARGETMODE", 0);
    TARGETANGLE = node.ReadInt("TARGETANGLE", 0);
    LIFEFRAME = node.ReadInt("LIFEFRAME", 0);
    LOCK = node.ReadBool("LOCK", false);
    // The ranges live in child nodes, not in keys of this node.
    KT_RANGE::Read(OFFSETX, *node.FindChild("OFFSETX"));
    KT_RANGE::Read(OFFSETY, *node.FindChild("OFFSETY"));
    KT_RANGE::Read(SPEED, *node.FindChild("SPEED"));
    KT_RANGE::Read(ANGLE, *node.FindChild("ANGLE"));
    KT_RANGE::Read(INTERVAL, *node.FindChild("INTERVAL"));
    KT_RANGE::Read(SHOOTNUM, *node.FindChild("SHOOTNUM"));
}

void KT_DANMAK::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    KtWriteInt(node, "ADDPOSX", ADDPOSX);
    KtWriteInt(node, "ADDPOSY", ADDPOSY);
    KtWriteInt(node, "ADDANGLE", ADDANGLE);
    KtWriteInt(node, "ADDSPEED", ADDSPEED);
    KtWriteInt(node, "TARGETMODE", TARGETMODE);
    KtWriteInt(node, "TARGETANGLE", TARGETANGLE);
    KtWriteInt(node, "LIFEFRAME", LIFEFRAME);
    KtWriteBool(node, "LOCK", LOCK);
    // Each range gets a new child created under this record's node.
    KT_RANGE::Write(OFFSETX, *node.CreateChild("OFFSETX"));
    KT_RANGE::Write(OFFSETY, *node.CreateChild("OFFSETY"));
    KT_RANGE::Write(SPEED, *node.CreateChild("SPEED"));
    KT_RANGE::Write(ANGLE, *node.CreateChild("ANGLE"));
    KT_RANGE::Write(INTERVAL, *node.CreateChild("INTERVAL"));
    KT_RANGE::Write(SHOOTNUM, *node.CreateChild("SHOOTNUM"));
}
