/*
 * Implements the record base. The two constructors set MNGID and the class kind, Read and Write
 * move the base keys, and the life-cycle hooks do nothing by default. LoadNow chains Acquire, a
 * wait for IsReady and Build. Pack and Assets fall back to program-wide ones for a record without
 * a project.
 */
#include "project/kt_mng.h"

#include "data/debug.h"
#include "data/kt_node.h"
#include "data/kt_pack.h"
#include "project/kt_asset_factory.h"
#include "project/kt_project.h"
#include "project/kt_write_trace.h"

KT_MNG::KT_MNG(int32_t kind) : KT_MNG(kind, KT_KIND_NONE) {}

KT_MNG::KT_MNG(int32_t kind, int32_t classKind) : MNGID(kind), classKind_(classKind) {}

KT_MNG::~KT_MNG() = default;

// Missing keys read as 0, false or empty, not as the constructor defaults; only CATEGORY2 gets its
// default back, below.
void KT_MNG::Read(KT_NODE& node) {
    MNGID = node.ReadInt("MNGID", 0);
    TITLE = node.ReadString("TITLE", "");
    GUID = node.ReadInt("GUID", 0);
    CATEGORY2 = node.ReadInt("CATEGORY2", 0);
    DISPLAY = node.ReadBool("DISPLAY", false);
    ENABLED = node.ReadBool("ENABLED", false);
    DOCK = node.ReadBool("DOCK", false);
    EDIT = node.ReadBool("EDIT", false);
    WINDOWX = node.ReadInt("WINDOWX", 0);
    WINDOWY = node.ReadInt("WINDOWY", 0);
    WINDOWW = node.ReadInt("WINDOWW", 0);
    WINDOWH = node.ReadInt("WINDOWH", 0);
    // A stored or missing 0 becomes 1; other values, negative ones too, stay.
    if (CATEGORY2 == 0) CATEGORY2 = 1;
}

void KT_MNG::Write(KT_NODE& node) {
    KtWriteInt(node, "MNGID", MNGID);
    KtWriteString(node, "TITLE", TITLE);
    KtWriteInt(node, "GUID", GUID);
    KtWriteInt(node, "CATEGORY2", CATEGORY2);
    KtWriteInt(node, "WINDOWX", WINDOWX);
    KtWriteInt(node, "WINDOWY", WINDOWY);
    KtWriteInt(node, "WINDOWW", WINDOWW);
    KtWriteInt(node, "WINDOWH", WINDOWH);
    KtWriteBool(node, "DISPLAY", DISPLAY);
    KtWriteBool(node, "ENABLED", ENABLED);
    KtWriteBool(node, "DOCK", DOCK);
    KtWriteBool(node, "EDIT", EDIT);
}

void KT_MNG::Link() {}

void KT_MNG::CollectFiles(std::vector<std::string>&) const {}

void KT_MNG::Acquire() {}

void KT_MNG::Release() {}

bool KT_MNG::IsReady() {
    return true;
}

void KT_MNG::Build() {}

bool KT_MNG::LoadNow() {
    Acquire();
    // When WaitUntil gives false, Build is skipped and false is returned.
    if (!Pack().WaitUntil([this] { return IsReady(); })) return false;
    Build();
    return true;
}

KT_PACK& KT_MNG::Pack() const {
    return pProject != nullptr ? pProject->Pack() : KT_PACK::Global();
}

KT_ASSET_FACTORY& KT_MNG::Assets() const {
    return pProject != nullptr ? pProject->Assets() : DefaultAssetFactory();
}

// Examples: -5 or 0 gives 0, 300 gives 300, and 70000 is logged and gives 65536.
int32_t KtCappedCount(int32_t stored, const char* what) {
    if (stored <= 0) return 0;
    if (stored > KT_MAX_LIST_COUNT) {
        DebugPrintf("%s: count %d cut to %d\n", what, stored, KT_MAX_LIST_COUNT);
        return KT_MAX_LIST_COUNT;
    }
    return stored;
}
