// Writes a project tree: the mirror of KT_PROJECT::Read, key for key, with the table types (the player has
// no project writer; tools and tests build trees with this). Records are written with their own writers
// into "MNG_%02d_%04d" children, grouped by MNGID in creation order, with the counts MNGNUM_%02d.
#pragma once

#include <cstdint>
#include <vector>

class KT_NODE;
class KT_PROJECT;

// Writes every root key, the buttons, the sections STAGE, ETC, EXEC, CATEGORY, the records and GUIDCOUNTER of
// `project` into `root` (a writable node, e.g. fresh from KT_NODE::Init). Records whose MNGID is outside
// 1..15 are skipped.
void WriteProjectTree(KT_PROJECT& project, KT_NODE& root);

// The same, flattened into one block (what entry 0 of a package holds).
std::vector<uint8_t> FlattenProjectTree(KT_PROJECT& project);
