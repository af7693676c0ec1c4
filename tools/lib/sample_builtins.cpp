// Sample game: the built-in system records -1..-5, each with its class's defaults (the next steps of the
// sample game give them content).
#include <memory>

#include "data/kt_node.h"
#include "project/kt_record_factory.h"
#include "project/kt_sprite.h"
#include "sample_font.h"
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

// The system sprite: the 96 glyphs 0x20..0x7F of the system font (the pause and continue texts, and every
// text that names no font of its own), embedded in the project tree.
void AddSystemSprite(SampleGameBuilder& game) {
    auto sprite = std::make_unique<KT_SPRITE>();
    sprite->GUID = KT_GUID_SYSTEM_FIFTH;
    sprite->TITLE = "System Sprite";
    sprite->CATEGORY2 = 2;
    sprite->BUILDIN = true;
    const SampleGlyphSheet glyphs =
        MakeGlyphSheet(16, Rgba(255, 255, 255), Rgba(220, 220, 220), Rgba(0, 0, 0, 230));
    const std::vector<uint8_t> sheet = glyphs.Canvas.Png();
    KT_TEXTURE& bank = sprite->Banks[0];
    KT_NODE staging;  // the bank's embedded bytes go in through its reader, like a stored project
    staging.Init();
    staging.WriteFloat("SIZEX", static_cast<float>(glyphs.Canvas.Width()));
    staging.WriteFloat("SIZEY", static_cast<float>(glyphs.Canvas.Height()));
    staging.WriteString("IMAGENAME", "system_font.png");
    staging.WriteInt("COLORKEY", 0);
    staging.WriteBool("BUILDIN", true);
    staging.WriteInt("MEMORYSIZE", static_cast<int32_t>(sheet.size()));
    staging.WriteArray("MEMORY", sheet.data(), static_cast<int32_t>(sheet.size()));
    bank.Read(staging);
    staging.Free();
    AddGlyphPatterns(*sprite, glyphs, 0);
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
