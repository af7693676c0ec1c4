// Sample game: the built-in default script, layout, stage and font as records of their own classes (the
// earlier builtins step makes them as plain records carrying only their base fields).
#include <memory>

#include "project/kt_font.h"
#include "project/kt_layout.h"
#include "project/kt_script.h"
#include "project/kt_stage.h"
#include "sample_game.h"
#include "sample_game_records.h"

namespace {

// Replaces the record with `guid` by `record`, keeping its base fields and its place in the project.
void Replace(SampleGameBuilder& game, int32_t guid, std::unique_ptr<KT_MNG> record) {
    for (auto& slot : game.Project().Records) {
        if (slot->GUID != guid) continue;
        record->MNGID = slot->MNGID;
        record->GUID = slot->GUID;
        record->TITLE = slot->TITLE;
        record->CATEGORY2 = slot->CATEGORY2;
        record->pProject = &game.Project();
        slot = std::move(record);
        return;
    }
}

}  // namespace

void AddSampleBuiltinRecords(SampleGameBuilder& game) {
    KT_PROJECT& project = game.Project();
    // The default script: what a sheet without a gate inherits; sheet 0 idles at its gate.
    Replace(game, KT_GUID_SYSTEM_SCRIPT, KT_SCRIPT::CreateNew());
    Replace(game, KT_GUID_SYSTEM_LAYOUT, KT_LAYOUT::CreateNew(project));
    Replace(game, KT_GUID_SYSTEM_STAGE, KT_STAGE::CreateNew());
    auto font = std::make_unique<KT_FONT>();
    font->SPRITEGUID = KT_REF(KT_GUID_SYSTEM_FIFTH);
    Replace(game, KT_GUID_SYSTEM_FONT, std::move(font));
}
