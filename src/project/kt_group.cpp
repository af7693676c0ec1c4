/*
 * Serializes a formation record and forwards the asset life cycle to its members' characters. Read
 * and Write pair FORMNUM with FORM:n children. Link resolves both references of each member on the
 * owning project. Acquire, Release, IsReady and Build each run under a PASS_GUARD and reach a
 * member's character only through its OBJECTGUID's Raw record.
 */
#include "project/kt_group.h"

#include "data/kt_node.h"
#include "project/kt_project.h"
#include "project/kt_write_trace.h"

void KT_GROUP_FORM::Read(KT_NODE& node) {
    OFFSETX = node.ReadInt("OFFSETX", 0);
    OFFSETY = node.ReadInt("OFFSETY", 0);
    DELAY = node.ReadInt("DELAY", 0);
    OBJECTGUID = KT_REF(node.ReadInt("OBJECTGUID", 0));
    SCRIPTGUID = KT_REF(node.ReadInt("SCRIPTGUID", 0));
}

void KT_GROUP_FORM::Write(KT_NODE& node) const {
    KtWriteInt(node, "OFFSETX", OFFSETX);
    KtWriteInt(node, "OFFSETY", OFFSETY);
    KtWriteInt(node, "DELAY", DELAY);
    KtWriteInt(node, "OBJECTGUID", OBJECTGUID.GUID);
    KtWriteInt(node, "SCRIPTGUID", SCRIPTGUID.GUID);
}

KT_GROUP::KT_GROUP() : KT_MNG(KT_KIND_GROUP, KT_KIND_GROUP) {}

// Members is emptied and then resized to the FORMNUM that KtCappedCount returns, and each member
// reads every one of its keys from FORM:i, so nothing from a previous load stays in the list.
void KT_GROUP::Read(KT_NODE& node) {
    Members.clear();
    KT_MNG::Read(node);
    SYNCBG = node.ReadBool("SYNCBG", false);
    SCORE = node.ReadInt("SCORE", 0);
    const int32_t count = KtCappedCount(node.ReadInt("FORMNUM", 0), "KT_GROUP FORMNUM");
    Members.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) Members[i].Read(*node.FindIndexedChild("FORM", i));
}

void KT_GROUP::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    KtWriteBool(node, "SYNCBG", SYNCBG);
    KtWriteInt(node, "SCORE", SCORE);
    KtWriteInt(node, "FORMNUM", static_cast<int32_t>(Members.size()));
    for (size_t i = 0; i < Members.size(); ++i)
        Members[i].Write(*node.CreateIndexedChild("FORM", static_cast<int32_t>(i)));
}

// Without a project, the members' references are left as they were; they are not reset to none.
void KT_GROUP::Link() {
    if (pProject == nullptr) return;
    for (KT_GROUP_FORM& m : Members) {
        m.OBJECTGUID.Link(*pProject);
        m.SCRIPTGUID.Link(*pProject);
    }
}

// When the guard is not entered, nothing is forwarded. A member whose OBJECTGUID has no record is
// skipped, and two members naming the same character forward to it twice.
void KT_GROUP::Acquire() {
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    for (KT_GROUP_FORM& m : Members)
        if (KT_MNG* r = m.OBJECTGUID.Raw()) r->Acquire();
}

void KT_GROUP::Release() {
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    for (KT_GROUP_FORM& m : Members)
        if (KT_MNG* r = m.OBJECTGUID.Raw()) r->Release();
}

// A guard that is not entered counts as ready. Otherwise the loop stops at the first member
// character that is not ready, and later members are not asked.
bool KT_GROUP::IsReady() {
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return true;
    for (KT_GROUP_FORM& m : Members)
        if (KT_MNG* r = m.OBJECTGUID.Raw(); r != nullptr && !r->IsReady()) return false;
    return true;
}

void KT_GROUP::Build() {
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    for (KT_GROUP_FORM& m : Members)
        if (KT_MNG* r = m.OBJECTGUID.Raw()) r->Build();
}
