// Sample game: the scroll maps, the HUD and ranking layouts, the title, player-select, opening, two main
// stages (the second with the boss), ending and ranking stages, and the project references to them.
#include <memory>

#include "project/kt_layout.h"
#include "project/kt_object.h"
#include "project/kt_scroll.h"
#include "project/kt_stage.h"
#include "sample_assets.h"
#include "sample_game.h"
#include "sample_game_records.h"
#include "sample_script_builder.h"

namespace {

constexpr uint32_t kOutsideOfGame = 1u << 5;
// The sea map of stage 1, in 32-pixel tiles.
constexpr int32_t kSeaColumns = 16;
constexpr int32_t kSeaRows = 64;

int32_t Guid(SampleGameBuilder& game, const char* title, int32_t kind) {
    KT_MNG* r = game.Find(title, kind);
    return r != nullptr ? r->GUID : 0;
}

// A map of w x h tiles of 32 pixels over a 128 x 64 tile sheet (4 x 2 tile images); `walls` puts blocking
// tiles (collision shape 15) along both edges.
int32_t AddMap(SampleGameBuilder& game, const char* title, const char* image, int32_t w, int32_t h,
               bool walls, uint32_t fill, uint32_t frame) {
    auto map = std::make_unique<KT_SCROLL>();
    map->TITLE = title;
    map->CATEGORY2 = 4;
    map->SIZEX = w;
    map->SIZEY = h;
    map->AllSizeX = (w + 7) / 8 * 8;
    map->AllSizeY = (h + 7) / 8 * 8;
    map->TIPDATA.assign(static_cast<size_t>(map->AllSizeX) * map->AllSizeY, 0u);
    map->TIPSIZEX = map->TIPSIZEY = 32;
    map->Banks[0]->IMAGENAME = image;
    map->Banks[0]->SIZEX = 128;
    map->Banks[0]->SIZEY = 64;
    map->Banks[0]->COLORKEY = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t column = static_cast<uint32_t>((x * 7 + y * 3) % 4);
            const uint32_t row = static_cast<uint32_t>((x + y) % 2);
            uint32_t tile = 1u | column << 13 | row << 19;
            if (walls && (x == 0 || x == w - 1)) tile |= 15u << 25;
            map->SetTile(x, y, tile);
        }
    game.AddFile(image, MakeFramedPng(128, 64, fill, frame));
    return game.Add(std::move(map)).GUID;
}

template <typename T>
T& AddPart(KT_LAYOUT& layout, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto part = std::make_unique<T>();
    part->RECTX = x;
    part->RECTY = y;
    part->RECTW = w;
    part->RECTH = h;
    T& ref = *part;
    layout.Parts.push_back(std::move(part));
    return ref;
}

KT_STAGE& AddStage(SampleGameBuilder& game, const char* title, int32_t totalTime, int32_t music,
                   int32_t layout) {
    auto stage = KT_STAGE::CreateNew();
    stage->TITLE = title;
    stage->CATEGORY2 = 4;
    stage->TOTALTIME = totalTime;
    stage->MAINBGM = KT_REF(music);
    stage->LAYOUT = KT_REF(layout);
    stage->LAYOUTV = KT_REF(layout);
    stage->MAINPRIO = -1;
    return game.Add(std::move(stage));
}

KT_STAGE_PLACE& Place(KT_STAGE& stage, int32_t time, int32_t object, int32_t x, int32_t y) {
    auto p = std::make_unique<KT_STAGE_PLACE>();
    p->TIME = time;
    p->OBJECTGUID = KT_REF(object);
    p->POSX = x;
    p->POSY = y;
    stage.Events.push_back(std::move(p));
    return *stage.Events.back();
}

// A background map as the stage's last layer (the farthest back, behind every character layer), which
// becomes the main layer. The map starts at (x, y) and scrolls by the speed (hundredths of a pixel per
// step, subtracted from the position: a vertical stage climbs the map with a positive y speed, a
// horizontal one moves right along it with a negative x speed).
void AddMapLayer(KT_STAGE& stage, int32_t map, int32_t x, int32_t y, int32_t speedX, int32_t speedY,
                 bool hit) {
    auto layer = std::make_unique<KT_STAGE_PRIO>();
    layer->KIND = 0;
    layer->ID = 1;
    layer->SCROLLGUID = KT_REF(map);
    layer->INITPOSX = x;
    layer->INITPOSY = y;
    layer->SCROLLSPDX = speedX;
    layer->SCROLLSPDY = speedY;
    layer->WRAPAROUND = !hit;
    layer->HITMY = hit ? 1 : 0;
    stage.Layers.push_back(std::move(layer));
    stage.MAINPRIO = static_cast<int32_t>(stage.Layers.size()) - 1;
}

// An outside-of-game character showing `text` that runs `script`, meant to stand `y` pixels down the
// screen. A time placement brings a character in 32 pixels above the field whatever its POSY, so the
// template's Y correction (PARAM09) carries the height: it appears at (POSX, y).
int32_t AddScreenCharacter(SampleGameBuilder& game, const char* title, const char* text, int32_t font,
                           int32_t script, int32_t y) {
    auto o = std::make_unique<KT_OBJECT>();
    o->TITLE = title;
    o->CATEGORY2 = 4;
    o->MAINKIND = 12;
    o->KINDATK = o->KINDDEF = 0;
    o->ATTRIB = kOutsideOfGame;
    o->STRENABLED = true;
    o->STRCENTER = true;
    o->STRING = text;
    o->FONTGUID = KT_REF(font);
    o->PARAM[9] = y + 32;
    o->Scripts.emplace_back(script);
    return game.Add(std::move(o)).GUID;
}

}  // namespace

void AddSampleStages(SampleGameBuilder& game) {
    KT_PROJECT& project = game.Project();
    const int32_t font = Guid(game, "Score Font", KT_KIND_FONT);
    const int32_t bullets = Guid(game, "Bullets", KT_KIND_SPRITE);
    const int32_t shipSprite = Guid(game, "Ship", KT_KIND_SPRITE);
    const int32_t fighter = Guid(game, "Fighter", KT_KIND_PLAYER);

    const int32_t sea =
        AddMap(game, "Sea", "image/tiles_sea.png", kSeaColumns, kSeaRows, false, 0xFF803010u, 0xFFC06020u);
    const int32_t fortress =
        AddMap(game, "Fortress", "image/tiles_fortress.png", 64, 14, true, 0xFF404040u, 0xFF909090u);

    // The HUD: play field on the left, score, lives, bombs, power gauge, weapons, panel and combo on the
    // right.
    auto hud = std::make_unique<KT_LAYOUT>();
    hud->TITLE = "HUD";
    hud->CATEGORY2 = 4;
    AddPart<KT_LAYOUT_SCREEN>(*hud, 0, 0, 640, 480);
    AddPart<KT_LAYOUT_MAIN>(*hud, 16, 16, project.PLAYW, project.PLAYH);
    AddPart<KT_LAYOUT_TEXT>(*hud, 420, 24, 200, 16).FONTGUID = KT_REF(font);
    static_cast<KT_LAYOUT_TEXT&>(*hud->Parts.back()).STRING = "SCORE";
    auto& score = AddPart<KT_LAYOUT_SCORE>(*hud, 420, 44, 200, 16);
    score.FONTGUID = KT_REF(font);
    AddPart<KT_LAYOUT_LEFT>(*hud, 420, 72, 200, 16).FONTGUID = KT_REF(font);
    AddPart<KT_LAYOUT_BOMB>(*hud, 420, 92, 200, 16).FONTGUID = KT_REF(font);
    auto& gauge = AddPart<KT_LAYOUT_GAUGE>(*hud, 420, 120, 160, 12);
    gauge.SPRITEGUID = KT_REF(bullets);
    gauge.SPRITEIN = 2;
    gauge.SPRITEOUT = 1;
    auto& weapon = AddPart<KT_LAYOUT_WEAPON>(*hud, 420, 150, 200, 20);
    weapon.WEAPONGUID = KT_REF(bullets);
    weapon.SPRITEGUID = KT_REF(fighter);
    weapon.WEAPONKIND = 0;
    weapon.COLOR0 = 0x40FFFFFFu;
    weapon.COLOR1 = 0x80FFFFFFu;
    for (int32_t w = 0; w < KT_LAYOUT_WEAPON::WEAPONS; ++w) {
        weapon.INDEXTABLE[0][w] = 4;
        weapon.INDEXTABLE[1][w] = 1;
        weapon.INDEXTABLE[2][w] = 2;
    }
    AddPart<KT_LAYOUT_POW>(*hud, 420, 180, 200, 20).SPRITEGUID = KT_REF(fighter);
    auto& combo = AddPart<KT_LAYOUT_COMBO>(*hud, 420, 210, 200, 16);
    combo.FONTGUID = KT_REF(font);
    combo.SUPPRESS2 = true;
    auto& work = AddPart<KT_LAYOUT_WORK>(*hud, 420, 230, 200, 16);
    work.FONTGUID = KT_REF(font);
    work.STRING = "RANK %d";
    auto& icon = AddPart<KT_LAYOUT_SPRITE>(*hud, 600, 440, 32, 32);
    icon.SPRITEGUID = KT_REF(shipSprite);
    icon.PTNNO = 1;
    const int32_t hudGuid = game.Add(std::move(hud)).GUID;

    auto rankingLayout = std::make_unique<KT_LAYOUT>();
    rankingLayout->TITLE = "Ranking Layout";
    rankingLayout->CATEGORY2 = 4;
    AddPart<KT_LAYOUT_SCREEN>(*rankingLayout, 0, 0, 640, 480);
    AddPart<KT_LAYOUT_MAIN>(*rankingLayout, 16, 16, project.PLAYW, project.PLAYH);
    auto& title = AddPart<KT_LAYOUT_TEXT>(*rankingLayout, 260, 24, 200, 16);
    title.STRING = "RANKING";
    title.FONTGUID = KT_REF(font);
    auto& table = AddPart<KT_LAYOUT_RANKING>(*rankingLayout, 40, 64, 560, 380);
    table.FONTGUID = KT_REF(font);
    table.CURSORGUID = KT_REF(Guid(game, "Shot", KT_KIND_SOUND));
    table.OKGUID = KT_REF(Guid(game, "Item", KT_KIND_SOUND));
    table.CANCELGUID = KT_REF(Guid(game, "Pause", KT_KIND_SOUND));
    table.CSRCHRGUID = KT_REF(Guid(game, "Option", KT_KIND_OBJECT));
    const int32_t rankingGuid = game.Add(std::move(rankingLayout)).GUID;

    const int32_t titleTheme = Guid(game, "Title Theme", KT_KIND_MUSIC);
    const int32_t stageTheme = Guid(game, "Stage Theme", KT_KIND_MUSIC);
    const int32_t bossTheme = Guid(game, "Boss Theme", KT_KIND_MUSIC);

    KT_STAGE& titleStage = AddStage(game, "Title", 0, titleTheme, hudGuid);
    KT_STAGE& selectStage = AddStage(game, "Player Select", 0, titleTheme, hudGuid);
    KT_STAGE& opening = AddStage(game, "Opening", 240, stageTheme, hudGuid);
    KT_STAGE& stage1 = AddStage(game, "Stage 1", 3600, stageTheme, hudGuid);
    KT_STAGE& stage2 = AddStage(game, "Stage 2", 4800, bossTheme, hudGuid);
    KT_STAGE& ending = AddStage(game, "Ending", 300, titleTheme, hudGuid);
    KT_STAGE& ranking = AddStage(game, "Ranking", 0, titleTheme, rankingGuid);

    // Title: press button 0 to go to the player select; the select menu then goes to the opening.
    KT_SCRIPT& titleScript = AddSampleScript(game, "Title Script");
    SetSheetColumn(titleScript, 0,
                   {{KT_SCRIPT_CTRL, 16, 1, 0, {{1, 1}, {2, 1}}},
                    {KT_SCRIPT_CTRL, KT_CTRL_NEXT, 0, 0, {{0, selectStage.GUID}, {2, 1}}}});
    Place(titleStage, 0, AddScreenCharacter(game, "Title Logo", "TESSAROON", font, titleScript.GUID, 160),
          192, 160);
    KT_SCRIPT& selectScript = AddSampleScript(game, "Select Script");
    SetSheetColumn(
        selectScript, 0,
        {{KT_SCRIPT_CTRL,
          KT_CTRL_MENU,
          1,
          0,
          {{2, Guid(game, "Shot", KT_KIND_SOUND)}, {4, Guid(game, "Item", KT_KIND_SOUND)}, {8, 1}}},
         {KT_SCRIPT_CTRL, KT_CTRL_NEXT, 0, 0, {{0, opening.GUID}, {2, 1}}}});
    Place(selectStage, 0,
          AddScreenCharacter(game, "Select Menu", "SELECT YOUR SHIP", font, selectScript.GUID, 200), 192,
          200);
    KT_SCRIPT& textScript = AddSampleScript(game, "Text Script");
    SetSheetColumn(textScript, 0, {{KT_SCRIPT_CTRL, 0, 2, 200, {}}, {KT_SCRIPT_CTRL, 1, 0, 0, {}}});
    Place(opening, 10,
          AddScreenCharacter(game, "Opening Text", "THE SEA IS CALLING", font, textScript.GUID, 220), 192,
          220);
    Place(ending, 10,
          AddScreenCharacter(game, "Ending Text", "THANK YOU FOR PLAYING", font, textScript.GUID, 220), 192,
          220);

    // Stage 1: a vertical stage over the sea with single enemies, a formation and a position placement.
    // The view starts at the bottom of the sea map and climbs one pixel per step.
    AddMapLayer(stage1, sea, 0, kSeaRows * 32 - project.PLAYH, 0, 100, false);
    const int32_t popcorn = Guid(game, "Popcorn", KT_KIND_OBJECT);
    const int32_t leader = Guid(game, "Formation Leader", KT_KIND_OBJECT);
    const int32_t item = Guid(game, "Power Item", KT_KIND_OBJECT);
    for (int32_t i = 0; i < 6; ++i) Place(stage1, 120 + 60 * i, popcorn, 64 + 48 * i, -32);
    Place(stage1, 600, leader, 192, -32).ITEMGUID = KT_REF(item);
    KT_STAGE_PLACE& formation = Place(stage1, 900, 0, 192, -48);
    formation.MODE = 1;
    formation.GROUPGUID = KT_REF(Guid(game, "V Formation", KT_KIND_GROUP));
    KT_STAGE_PLACE& byPosition = Place(stage1, 0, popcorn, 96, 1200);
    byPosition.TYPE = 1;
    byPosition.QUICK = 1;

    // Stage 2: a horizontal stage through the fortress, ending with the boss.
    stage2.STAGEDIR = KT_STAGE::DIR_HORIZONTAL;
    AddMapLayer(stage2, fortress, 0, 0, -120, 0, true);
    for (int32_t i = 0; i < 4; ++i) Place(stage2, 100 + 90 * i, popcorn, 420, 64 + 80 * i);
    Place(stage2, 700, Guid(game, "Boss", KT_KIND_OBJECT), 300, 200).ITEMGUID = KT_REF(item);

    project.STAGETITLE = KT_REF(titleStage.GUID);
    project.STAGEPLAYER = KT_REF(selectStage.GUID);
    project.STAGEOP = KT_REF(opening.GUID);
    project.STAGEED = KT_REF(ending.GUID);
    project.STAGERANKING = KT_REF(ranking.GUID);
    project.Stages = {KT_REF(stage1.GUID), KT_REF(stage2.GUID)};
    project.Players = {KT_REF(fighter)};
    project.MAINLAYOUT = KT_REF(hudGuid);
    project.MAINLAYOUTV = KT_REF(hudGuid);
    project.DEBUGTAMA = KT_REF(Guid(game, "Enemy Bullet", KT_KIND_OBJECT));
    project.DEFEXPLOSION = KT_REF(Guid(game, "Explosion", KT_KIND_OBJECT));
    project.OVERBGM = KT_REF(titleTheme);
}
