// The screen layout record (kind 13): where the play field is shown and the HUD parts drawn around it.
// The runtime makes an HN_LAYOUT from it when a stage starts. Loads nothing itself; the asset life cycle
// passes over the records its parts use.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "project/kt_layout_parts.h"
#include "project/kt_layout_ranking.h"
#include "project/kt_mng.h"

class KT_LAYOUT : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_LAYOUT;

    // PORTRAIT false, no parts.
    KT_LAYOUT();
    // A new layout as the project makes it: a screen part (0, 0, 640, 480) and a main part over the
    // project's play rectangle (PLAYER 0), both visible and white.
    static std::unique_ptr<KT_LAYOUT> CreateNew(const KT_PROJECT& project);

    // Parts and used records emptied, PORTRAIT false; base keys; PORTRAIT; PARTSNUM parts from PARTS:n,
    // each of the class its INDEX names (missing INDEX: a screen part). A part whose INDEX is outside 0..13
    // is skipped.
    void Read(KT_NODE& node) override;
    // Base keys, PORTRAIT, PARTSNUM and each part into PARTS:n.
    void Write(KT_NODE& node) override;
    // Empties UsedRecords, then each part's Link in part order.
    void Link() override;
    // Passed on to every used record that is not none.
    void Acquire() override;
    void Release() override;
    bool IsReady() override;
    void Build() override;

    std::vector<std::unique_ptr<KT_LAYOUT_PARTS>> Parts;
    // Records the parts use (filled by Link; an entry may be null). Not owning.
    std::vector<KT_MNG*> UsedRecords;
    bool PORTRAIT = false;
};
