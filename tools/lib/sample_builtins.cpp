// Sample game: the built-in system records -1..-5, each with its class's defaults (the next steps of the
// sample game give them content).
#include <memory>

#include "data/kt_node.h"
#include "project/kt_record_factory.h"
#include "project/kt_sprite.h"
#include "sample_assets.h"
#include "sample_game.h"
#include "sample_game_steps.h"

namespace {

// A built-in record of `kind` with its class's defaults and what the container adds for the kind.
void AddBuiltin(SampleGameBuilder& game, int32_t kind, int32_t guid, const char* title) {
    std::unique_ptr<KT_MNG> record = KtCreateRecord(kind, game.Project());
    record->GUID = guid;
    record->TITLE = title;
    record->CATEGORY2 = 2;  // "システム"
    game.AddRecord(kind, std::move(record));
}

// The system sprite: 96 glyph cells of 8 x 8 pixels (codes 0x20..0x7F) embedded in the project tree.
void AddSystemSprite(SampleGameBuilder& game) {
    auto sprite = std::make_unique<KT_SPRITE>();
    sprite->GUID = KT_GUID_SYSTEM_FIFTH;
    sprite->TITLE = "System Sprite";
    sprite->CATEGORY2 = 2;
    sprite->BUILDIN = true;
    const std::vector<uint8_t> sheet = MakeCellSheetPng(16, 6, 8, 0xFF000000u, 0xFFFFFFFFu);
    KT_TEXTURE& bank = sprite->Banks[0];
    KT_NODE staging;  // the bank's embedded bytes go in through its reader, like a stored project
    staging.Init();
    staging.WriteFloat("SIZEX", 128.0f);
    staging.WriteFloat("SIZEY", 48.0f);
    staging.WriteString("IMAGENAME", "system_font.png");
    staging.WriteInt("COLORKEY", static_cast<int32_t>(0xFF000000u));
    staging.WriteBool("BUILDIN", true);
    staging.WriteInt("MEMORYSIZE", static_cast<int32_t>(sheet.size()));
    staging.WriteArray("MEMORY", sheet.data(), static_cast<int32_t>(sheet.size()));
    bank.Read(staging);
    staging.Free();
    for (int32_t i = 0; i < 96; ++i) {
        KT_SPRITE_PTN& ptn = sprite->Patterns.emplace_back();
        ptn.RX = static_cast<float>((i % 16) * 8);
        ptn.RY = static_cast<float>((i / 16) * 8);
        ptn.RW = 8;
        ptn.RH = 8;
        ptn.CX = 4;
        ptn.CY = 4;
    }
    game.Add(std::move(sprite));
}

}  // namespace

void AddSampleBuiltins(SampleGameBuilder& game) {
    AddBuiltin(game, KT_KIND_SCRIPT, KT_GUID_SYSTEM_SCRIPT, "System Script");
    AddBuiltin(game, KT_KIND_LAYOUT, KT_GUID_SYSTEM_LAYOUT, "System Layout");
    AddBuiltin(game, KT_KIND_STAGE, KT_GUID_SYSTEM_STAGE, "System Stage");
    AddBuiltin(game, KT_KIND_FONT, KT_GUID_SYSTEM_FONT, "System Font");
    AddSystemSprite(game);
}
