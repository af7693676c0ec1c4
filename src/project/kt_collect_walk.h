// The collection walk shared by the stage and player records: from a character template it gathers every
// record that the template's scripts, text and joint chain can bring into play, so that a stage or a player
// can load them all before they are needed.
#pragma once

#include <cstdint>
#include <vector>

#include "project/kt_ref.h"

class KT_PROJECT;

// Depth the walks start with; it bounds the recursion.
inline constexpr int32_t KT_WALK_DEPTH = 100;

// Sets KT_OBJECT::WalkDepth of every character template of the project to 0 (the start of a collection).
void KtResetWalkDepth(KT_PROJECT& project);

// One step of the walk from `ref` with `depth` left. Nothing when the reference names no KT_OBJECT, depth is
// 0 or less, or the object was already entered in this walk (since KtResetWalkDepth); otherwise the object
// is marked and, walked with depth - 1:
//   - for each resolved script of its SCTGUID list, each sheet whose gate holds a cell, each ATTACK cell in
//     cell order: Shot (PARAM015 0: PARAM008, 1: PARAM002), Barrage (PARAM002), Child (PARAM001), Flash
//     (PARAM000), each when resolved; Formation: PARAM007 when resolved, then, when PARAM000 is a group,
//     every member's OBJECTGUID (resolved or not);
//   - its FONTGUID when resolved (appended, not walked);
//   - each joint OBJECTGUID that is resolved.
// Every such reference is appended to `out` (a reference met in several places is listed each time, but an
// object's own references only once per walk). Cycles end: an object is entered at most once per walk, and
// depth falls by one per level.
void KtCollectObjectsFrom(const KT_REF& ref, int32_t depth, std::vector<KT_REF>& out);
