/*
 * Gathers every reference reachable from a character template so that a stage or player can load
 * them in advance. KtCollectObjectsFrom marks the object in WalkDepth, then scans the attack cells
 * of its scripts through WalkAttackCell. It also appends the object's font and walks its joints.
 * AppendAndWalk appends a resolved reference and recurses into it with the depth it is given.
 * KtResetWalkDepth must run before each collection; otherwise objects marked by an earlier walk
 * are skipped.
 */
#include "project/kt_collect_walk.h"

#include "project/kt_group.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_script.h"

namespace {

void AppendAndWalk(const KT_REF* ref, int32_t depth, std::vector<KT_REF>& out) {
    // Unresolved references are neither listed nor walked.
    if (ref == nullptr || ref->Raw() == nullptr) return;
    out.push_back(*ref);
    KtCollectObjectsFrom(*ref, depth, out);
}

void WalkAttackCell(const KT_SCRIPT_LOGIC& cell, int32_t depth, std::vector<KT_REF>& out) {
    switch (cell.INDEX) {
        case KT_ATTACK_SHOT:
            // PARAM[15] picks which parameter holds the shot's reference; any value other than 0
            // or 1 adds nothing.
            if (cell.PARAM[15] == 0)
                AppendAndWalk(cell.RefFor(8), depth, out);
            else if (cell.PARAM[15] == 1)
                AppendAndWalk(cell.RefFor(2), depth, out);
            break;
        case KT_ATTACK_BARRAGE:
            AppendAndWalk(cell.RefFor(2), depth, out);
            break;
        case KT_ATTACK_CHILD:
            AppendAndWalk(cell.RefFor(1), depth, out);
            break;
        case KT_ATTACK_FLASH:
            AppendAndWalk(cell.RefFor(0), depth, out);
            break;
        case KT_ATTACK_FORMATION: {
            AppendAndWalk(cell.RefFor(7), depth, out);
            const KT_REF* group = cell.RefFor(0);
            if (const KT_GROUP* g = group != nullptr ? group->As<KT_GROUP>() : nullptr) {
                for (const KT_GROUP_FORM& m : g->Members) {
                    // Unlike AppendAndWalk, members are appended without a check that they
                    // resolve; KtCollectObjectsFrom then returns at once for those that do not.
                    out.push_back(m.OBJECTGUID);
                    KtCollectObjectsFrom(m.OBJECTGUID, depth, out);
                }
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

void KtResetWalkDepth(KT_PROJECT& project) {
    for (const auto& r : project.Records)
        if (r->ClassKind() == KT_KIND_OBJECT) static_cast<KT_OBJECT*>(r.get())->WalkDepth = 0;
}

void KtCollectObjectsFrom(const KT_REF& ref, int32_t depth, std::vector<KT_REF>& out) {
    KT_OBJECT* object = ref.As<KT_OBJECT>();
    // Each template is entered once per walk: entering it again for every deeper path that reaches it
    // would append all its references again each time (a file could make that grow without bound).
    if (object == nullptr || depth <= 0 || object->WalkDepth > 0) return;
    // The mark is set before recursing, so a path that leads back to this object stops at the
    // check above.
    object->WalkDepth = depth;
    const int32_t next = depth - 1;

    for (const KT_REF& s : object->Scripts) {
        const KT_SCRIPT* script = s.As<KT_SCRIPT>();
        if (script == nullptr) continue;
        for (int32_t n = 0; n < KT_SCRIPT::SHEET_COUNT; ++n) {
            if (!script->Gate[n].HasCell()) continue;
            for (const KT_SCRIPT_LOGIC& cell : script->Sheet[n].Cells)
                if (cell.GROUP == KT_SCRIPT_ATTACK) WalkAttackCell(cell, next, out);
        }
    }
    // The font is listed but not walked, since it is not a KT_OBJECT.
    if (object->FONTGUID.Raw() != nullptr) out.push_back(object->FONTGUID);
    for (const KT_OBJECT_JOINT& j : object->Born.Joints) AppendAndWalk(&j.OBJECTGUID, next, out);
}
