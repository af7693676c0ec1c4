#include "project/kt_effect.h"

#include "data/kt_node.h"
#include "project/kt_write_trace.h"

KT_EFFECT::KT_EFFECT() : KT_MNG(KT_KIND_EFFECT, KT_KIND_EFFECT) {}

void KT_EFFECT::Read(KT_NODE& node) {
    KT_MNG::Read(node);
    // The seeds belong to the authoring tool; nothing of them is taken.
}

void KT_EFFECT::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    KtWriteInt(node, "SEEDNUM", SeedCount());
}
