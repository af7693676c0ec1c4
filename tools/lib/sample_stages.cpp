// Sample game: the scroll maps, the screen layouts, the title, player-select, opening, two main stages (the
// second with the boss), ending and ranking stages with the characters that show their texts and direct
// them, and the project references to them.
#include <memory>

#include "project/kt_layout.h"
#include "project/kt_object.h"
#include "project/kt_scroll.h"
#include "project/kt_stage.h"
#include "sample_art.h"
#include "sample_characters.h"
#include "sample_game.h"
#include "sample_game_records.h"
#include "sample_script_builder.h"

namespace {

using namespace sample;

// Stage 1's island sea and stage 2's fortress, in 32-pixel tiles; the field is 12 tiles wide.
constexpr int32_t kMapColumns = 12;
constexpr int32_t kMapRows = 128;
constexpr int32_t kStage1Time = 2400;
// Layout texts are drawn with alpha blending when their colour's alpha is below 0xFF.
constexpr uint32_t kText = 0xFEFFFFFFu, kDimText = 0xFEA8B4C8u, kGold = 0xFEFFE080u;

KT_SCROLL& NewMap(SampleGameBuilder& game, const char* title, const char* image, const SampleCanvas& sheet,
                  int32_t w, int32_t h, int32_t tile) {
    auto map = std::make_unique<KT_SCROLL>();
    map->TITLE = title;
    map->CATEGORY2 = 4;
    map->SIZEX = w;
    map->SIZEY = h;
    map->AllSizeX = (w + 7) / 8 * 8;
    map->AllSizeY = (h + 7) / 8 * 8;
    map->TIPDATA.assign(static_cast<size_t>(map->AllSizeX) * map->AllSizeY, 0u);
    map->TIPSIZEX = map->TIPSIZEY = tile;
    map->Banks[0]->IMAGENAME = image;
    map->Banks[0]->SIZEX = static_cast<float>(sheet.Width());
    map->Banks[0]->SIZEY = static_cast<float>(sheet.Height());
    map->Banks[0]->COLORKEY = 0;
    game.AddFile(image, sheet.Png());
    return game.Add(std::move(map));
}

// A tile word: present, bank 0, source column `cell` of the sheet's first row, and the collision shape.
uint32_t Tile(uint32_t cell, uint32_t shape = 0) {
    return 1u | cell << 13 | shape << 25;
}

int32_t AddTileMap(SampleGameBuilder& game, const char* title, const char* image, const SampleCanvas& sheet,
                   const std::vector<uint32_t>& cells, uint32_t wallCell) {
    KT_SCROLL& map = NewMap(game, title, image, sheet, kMapColumns, kMapRows, 32);
    for (int32_t y = 0; y < kMapRows; ++y)
        for (int32_t x = 0; x < kMapColumns; ++x) {
            const uint32_t cell = cells[static_cast<size_t>(y) * kMapColumns + x];
            map.SetTile(x, y, Tile(cell, cell == wallCell ? 15u : 0u));  // walls block the whole tile
        }
    return map.GUID;
}

// Scattered clouds of 64-pixel tiles; the empty cells draw nothing.
int32_t AddCloudMap(SampleGameBuilder& game) {
    KT_SCROLL& map = NewMap(game, "Clouds", "image/clouds.png", PaintCloudTiles(), 6, 16, 64);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 6; ++x)
            if ((x * 7 + y * 5) % 9 == 0) map.SetTile(x, y, Tile(static_cast<uint32_t>((x + y) % 3)));
    return map.GUID;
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

KT_LAYOUT_TEXT& AddText(KT_LAYOUT& layout, int32_t x, int32_t y, const char* text, int32_t font,
                        uint32_t colour = kText) {
    auto& t = AddPart<KT_LAYOUT_TEXT>(layout, x, y, 216, 20);
    t.STRING = text;
    t.FONTGUID = KT_REF(font);
    t.COLOR = colour;
    return t;
}

// The play field. Parts draw from the last to the first, so the field goes last: everything else of the
// layout is drawn over it.
void AddField(KT_LAYOUT& layout, const KT_PROJECT& project) {
    AddPart<KT_LAYOUT_MAIN>(layout, 16, 16, project.PLAYW, project.PLAYH);
}

KT_LAYOUT& NewLayout(SampleGameBuilder& game, const char* title) {
    auto layout = std::make_unique<KT_LAYOUT>();
    layout->TITLE = title;
    layout->CATEGORY2 = 4;
    KT_LAYOUT& l = game.Add(std::move(layout));
    AddPart<KT_LAYOUT_SCREEN>(l, 0, 0, 640, 480);
    return l;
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
// step, subtracted from the position: a vertical stage climbs the map with a positive y speed).
void AddMapLayer(KT_STAGE& stage, int32_t map, int32_t x, int32_t y, int32_t speedY, bool hit) {
    auto layer = std::make_unique<KT_STAGE_PRIO>();
    layer->KIND = 0;
    layer->ID = 1;
    layer->SCROLLGUID = KT_REF(map);
    layer->INITPOSX = x;
    layer->INITPOSY = y;
    layer->SCROLLSPDY = speedY;
    layer->WRAPAROUND = !hit;
    layer->HITMY = hit ? 1 : 0;
    stage.Layers.push_back(std::move(layer));
    stage.MAINPRIO = static_cast<int32_t>(stage.Layers.size()) - 1;
}

// Clouds (layer ID 2) drawn see-through between the ground characters (priority 7) and the aircraft.
void AddCloudLayer(KT_STAGE& stage, int32_t clouds, int32_t speedY) {
    auto layer = std::make_unique<KT_STAGE_PRIO>();
    layer->KIND = 0;
    layer->ID = 2;
    layer->SCROLLGUID = KT_REF(clouds);
    layer->SCROLLSPDY = speedY;
    layer->WRAPAROUND = true;
    layer->DRAWFUNC = kBlendAlpha;
    layer->DRAWCOLOR = 0xFFFFFFFFu;
    stage.Layers.insert(stage.Layers.begin() + 6, std::move(layer));
}

// An outside-of-game character showing `text` that runs `script`, meant to stand `y` pixels down the
// field. A time placement brings a character in 32 pixels above the field whatever its POSY, so the
// template's Y correction (PARAM09) carries the height: it appears at (POSX, y).
int32_t AddScreenCharacter(SampleGameBuilder& game, const char* title, const char* text, int32_t font,
                           int32_t script, int32_t y) {
    auto o = std::make_unique<KT_OBJECT>();
    o->TITLE = title;
    o->CATEGORY2 = 4;
    o->MAINKIND = kUserDefined;
    o->KINDATK = o->KINDDEF = 0;
    // A character without a text directs its stage unseen (not drawn at all), and stays however long the
    // stage runs.
    o->ATTRIB = kOutsideOfGame | (text != nullptr ? 0u : kNoSelfDestruct | kNoRender);
    // A sprite with pattern request 0 draws nothing; without any sprite a placeholder square would show
    // behind the text.
    o->Sprites.emplace_back(game.GuidOf("HUD Font Sprite", KT_KIND_SPRITE));
    o->PARAM[0] = 0;
    o->STRENABLED = text != nullptr;
    o->STRCENTER = true;
    o->STRING = text != nullptr ? text : "";
    o->FONTGUID = KT_REF(font);
    o->PARAM[9] = y + 32;
    o->Scripts.emplace_back(script);
    return game.Add(std::move(o)).GUID;
}

void PlaceText(SampleGameBuilder& game, KT_STAGE& stage, int32_t time, const char* title, const char* text,
               int32_t font, int32_t script, int32_t y) {
    Place(stage, time, AddScreenCharacter(game, title, text, font, script, y), 192, y);
}

}  // namespace

void AddSampleStages(SampleGameBuilder& game) {
    KT_PROJECT& project = game.Project();
    const int32_t scoreFont = game.GuidOf("Score Font", KT_KIND_FONT);
    const int32_t hudFont = game.GuidOf("HUD Font", KT_KIND_FONT);
    const int32_t titleFont = game.GuidOf("Title Font", KT_KIND_FONT);
    const int32_t fighter = game.GuidOf("Fighter", KT_KIND_PLAYER);
    const int32_t cursorSound = game.GuidOf("Shot", KT_KIND_SOUND);
    const int32_t decideSound = game.GuidOf("Item", KT_KIND_SOUND);

    const std::vector<uint32_t> seaCells = SeaMapTiles(kMapColumns, kMapRows);
    const int32_t sea = AddTileMap(game, "Sea", "image/tiles_sea.png", PaintSeaTiles(), seaCells, 0xFFu);
    const int32_t fortress = AddTileMap(game, "Fortress", "image/tiles_fortress.png", PaintFortressTiles(),
                                        FortressMapTiles(kMapColumns, kMapRows), FortWall);
    const int32_t clouds = AddCloudMap(game);

    // The HUD: the play field on the left; score, lives, bombs, the power gauge, combo, the power-up panel
    // and the game count on the right; the boss's life along the top of the field.
    KT_LAYOUT& hud = NewLayout(game, "HUD");
    AddText(hud, 424, 20, "SCORE", hudFont);
    AddPart<KT_LAYOUT_SCORE>(hud, 424, 42, 200, 20).FONTGUID = KT_REF(scoreFont);
    static_cast<KT_LAYOUT_SCORE&>(*hud.Parts.back()).COLOR = kGold;
    AddText(hud, 424, 80, "LIVES", hudFont);
    auto& lives = AddPart<KT_LAYOUT_LEFT>(hud, 520, 80, 60, 20);
    lives.FONTGUID = KT_REF(scoreFont);
    lives.COLOR = kGold;
    auto& icon = AddPart<KT_LAYOUT_SPRITE>(hud, 578, 88, 32, 32);
    icon.SPRITEGUID = KT_REF(game.GuidOf("Ship", KT_KIND_SPRITE));
    icon.PTNNO = 1;
    icon.ZOOM = 60;
    AddText(hud, 424, 104, "BOMBS", hudFont);
    auto& bombs = AddPart<KT_LAYOUT_BOMB>(hud, 520, 104, 60, 20);
    bombs.FONTGUID = KT_REF(scoreFont);
    bombs.COLOR = kGold;
    AddText(hud, 424, 140, "CHARGE", hudFont);
    auto& frame = AddPart<KT_LAYOUT_GAUGE>(hud, 424, 164, 184, 12);
    frame.GAUGENO = 0;
    frame.COLOR = 0xFF40C8FFu;
    frame.DIR = 0;
    AddText(hud, 424, 190, "COMBO", hudFont);
    auto& combo = AddPart<KT_LAYOUT_COMBO>(hud, 520, 190, 60, 20);
    combo.FONTGUID = KT_REF(scoreFont);
    combo.COLOR = kGold;
    combo.SUPPRESS2 = true;
    AddText(hud, 424, 222, "POWER-UP", hudFont);
    auto& pow = AddPart<KT_LAYOUT_POW>(hud, 440, 260, 150, 24);
    pow.SPRITEGUID = KT_REF(fighter);
    auto& sorties = AddPart<KT_LAYOUT_WORK>(hud, 424, 296, 200, 20);
    sorties.FONTGUID = KT_REF(hudFont);
    sorties.COLOR = kDimText;
    sorties.WORKNO = 17;  // global flag 0: the number of games started, kept in score.bin
    sorties.OPTION = 0;
    sorties.STRING = "SORTIE %d";
    AddText(hud, 424, 358, "Z SHOT  X BOMB", hudFont, kDimText);
    AddText(hud, 424, 380, "C SLOW  P PAUSE", hudFont, kDimText);
    AddText(hud, 424, 402, "A POWER-UP", hudFont, kDimText);
    AddText(hud, 424, 424, "ESC CONFIG", hudFont, kDimText);
    auto& bossLife = AddPart<KT_LAYOUT_GAUGE>(hud, 28, 24, 360, 6);
    bossLife.GAUGENO = 3;  // the character that shows its life gauge: the boss
    bossLife.COLOR = 0xE0FF4070u;
    bossLife.DIR = 0;
    AddField(hud, project);

    // Title, select, opening and ending: the field with the game's controls beside it.
    KT_LAYOUT& screen = NewLayout(game, "Title Layout");
    AddText(screen, 424, 20, "HOW TO PLAY", scoreFont, kGold);
    AddText(screen, 424, 56, "ARROWS  MOVE", hudFont);
    AddText(screen, 424, 80, "Z  SHOT, DECIDE", hudFont);
    AddText(screen, 424, 104, "   HOLD: LASER", hudFont, kDimText);
    AddText(screen, 424, 128, "X  BOMB, BACK", hudFont);
    AddText(screen, 424, 152, "C  SLOW", hudFont);
    AddText(screen, 424, 176, "A  POWER-UP", hudFont);
    AddText(screen, 424, 200, "P  PAUSE", hudFont);
    AddText(screen, 424, 236, "ESC    CONFIG", hudFont, kDimText);
    AddText(screen, 424, 260, "ENTER  WINDOW", hudFont, kDimText);
    AddText(screen, 424, 284, "F12    PICTURE", hudFont, kDimText);
    AddText(screen, 424, 324, "ON THE TITLE", scoreFont, kGold);
    AddText(screen, 424, 360, "C  RANKING", hudFont);
    AddField(screen, project);

    // The ranking: the table on top, its heading, the keys, and the (empty) field last.
    KT_LAYOUT& rankingLayout = NewLayout(game, "Ranking Layout");
    auto& table = AddPart<KT_LAYOUT_RANKING>(rankingLayout, 40, 110, 560, 320);
    table.FONTGUID = KT_REF(hudFont);
    table.LINESPACE = 30;
    table.CURSORGUID = KT_REF(cursorSound);
    table.OKGUID = KT_REF(decideSound);
    table.CANCELGUID = KT_REF(game.GuidOf("Pause", KT_KIND_SOUND));
    table.CSRCHRGUID = KT_REF(game.GuidOf("Option", KT_KIND_OBJECT));
    AddText(rankingLayout, 212, 24, "RANKING", titleFont);
    // Column headings over the table's columns.
    for (int32_t c = 0; c < KT_LAYOUT_RANKING::COLUMN_COUNT; ++c) {
        static const char* const kHeadings[KT_LAYOUT_RANKING::COLUMN_COUNT] = {"NO",    "SCORE", "NAME",
                                                                               "STAGE", "TYPE",  "RP"};
        AddText(rankingLayout, 40 + table.Columns[static_cast<size_t>(c)].POSX, 80, kHeadings[c], hudFont,
                kGold);
    }
    AddText(rankingLayout, 40, 446, "LEFT/RIGHT NAME OR PAGE  Z NEXT  X BACK", hudFont, kDimText);
    AddField(rankingLayout, project);

    const int32_t hudGuid = hud.GUID;
    const int32_t screenGuid = screen.GUID;
    const int32_t titleTheme = game.GuidOf("Title Theme", KT_KIND_MUSIC);
    const int32_t stageTheme = game.GuidOf("Stage Theme", KT_KIND_MUSIC);

    KT_STAGE& titleStage = AddStage(game, "Title", 0, titleTheme, screenGuid);
    // The select screen runs until its menu decides (its Next cell ends it at once); a minute without a
    // choice takes the first ship.
    KT_STAGE& selectStage = AddStage(game, "Player Select", 3600, titleTheme, screenGuid);
    KT_STAGE& opening = AddStage(game, "Opening", 240, stageTheme, screenGuid);
    KT_STAGE& stage1 = AddStage(game, "Stage 1", kStage1Time, stageTheme, hudGuid);
    KT_STAGE& stage2 = AddStage(game, "Stage 2", 6000, stageTheme, hudGuid);
    KT_STAGE& ending = AddStage(game, "Ending", 360, titleTheme, screenGuid);
    KT_STAGE& ranking =
        AddStage(game, "Ranking", 0, titleTheme, game.GuidOf("Ranking Layout", KT_KIND_LAYOUT));
    for (KT_STAGE* s : {&titleStage, &selectStage, &opening, &ending}) {
        AddCloudLayer(*s, clouds, 150);
        AddMapLayer(*s, sea, 0, kMapRows * 32 - project.PLAYH, 40, false);
    }

    // Texts: shown with alpha blending, so only the letters cover the field.
    KT_SCRIPT& blink = AddSampleScript(game, "Blink Script");
    SetSheetColumn(
        blink, 0,
        {BlendCell(kBlendAlpha),
         {kDraw, draw::Color, kUntilDone, 0, {{0, 1}, {2, 0x20FFFFFF}, {4, 30}}},
         {kDraw, draw::Color, kUntilDone, 0, {{0, 1}, {2, static_cast<int32_t>(0xFFFFFFFFu)}, {4, 30}}}});
    KT_SCRIPT& still = AddSampleScript(game, "Still Text Script");
    SetSheetColumn(still, 0, {BlendCell(kBlendAlpha), {kCtrl, ctrl::Nop, kUntilDone, 0, {}}});
    KT_SCRIPT& textScript = AddSampleScript(game, "Text Script");
    SetSheetColumn(textScript, 0,
                   {BlendCell(kBlendAlpha),
                    {kCtrl, ctrl::Nop, kFrames, 200, {}},
                    {kCtrl, ctrl::Destroy, kNoWait, 0, {}}});

    // Title: the logo waits on its Button cell, which branches right to the Next cell beside it (the
    // title's own button 0 leads on to the player select).
    KT_SCRIPT& titleScript = AddSampleScript(game, "Title Script");
    SetSheetGrid(titleScript, 0, 2, 3,
                 {{0, 0, BlendCell(kBlendAlpha)},
                  {0, 1, {kCtrl, ctrl::Button, kNoWait, 0, {{1, 1}, {2, 1}}}},
                  {1, 1, {kCtrl, ctrl::Next, kNoWait, 0, {{0, stage1.GUID}}}},
                  {1, 2, {kCtrl, ctrl::Nop, kUntilDone, 0, {}}}});
    PlaceText(game, titleStage, 0, "Title Logo", "TESSAROON", titleFont, titleScript.GUID, 150);
    PlaceText(game, titleStage, 0, "Title Subtitle", "A SAMPLE SHOOTER", hudFont, still.GUID, 196);
    PlaceText(game, titleStage, 0, "Press Start", "PRESS Z TO START", hudFont, blink.GUID, 320);
    PlaceText(game, titleStage, 0, "Title Note", "C: RANKING", hudFont, still.GUID, 352);

    // Player select: the menu's one item is a child that takes part through its menu task (task 12):
    // focused, chosen or passed over, it hears the menu on its signal 0.
    KT_SCRIPT& itemScript = AddSampleScript(game, "Menu Item Script");
    SetSheetColumn(itemScript, 0,
                   {BlendCell(kBlendAlpha),
                    {kCtrl, ctrl::TaskRun, kNoWait, 0, {{0, 12}, {1, 1}}},
                    {kCtrl, ctrl::Nop, kUntilDone, 0, {}}});
    SetSheetGrid(itemScript, 12, 2, 3,
                 {{0, 0, {kCtrl, ctrl::RecvSig, kNoWait, 0, {{0, 1}, {1, 0}, {2, 0}, {3, 3}}}},
                  {1, 0, {kDraw, draw::Color, kUntilDone, 0, {{1, 1}, {3, 0x00FF8040}, {4, 10}}}},
                  {1, 1, {kCtrl, ctrl::TaskStop, kNoWait, 0, {{0, 12}}}},
                  {0, 1, {kCtrl, ctrl::RecvSig, kNoWait, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 4}}}},
                  {0, 2, {kCtrl, ctrl::Nop, kFrames, 1, {}}}});
    const int32_t fighterItem =
        AddScreenCharacter(game, "Fighter Item", "- FIGHTER -", scoreFont, itemScript.GUID, 0);
    KT_SCRIPT& selectScript = AddSampleScript(game, "Select Script");
    SetSheetColumn(selectScript, 0,
                   {BlendCell(kBlendAlpha),
                    {kAttack, attack::Child, kNoWait, 0, {{0, 0}, {1, fighterItem}, {4, 60}}},
                    {kCtrl, ctrl::Nop, kFrames, 2, {}},
                    {kCtrl, ctrl::Menu, kUntilDone, 0, {{2, cursorSound}, {4, decideSound}, {8, 1}}},
                    {kCtrl, ctrl::Next, kNoWait, 0, {{2, 1}}}});
    PlaceText(game, selectStage, 0, "Select Menu", "SELECT YOUR SHIP", hudFont, selectScript.GUID, 200);
    PlaceText(game, selectStage, 0, "Select Help", "Z: TAKE OFF   X: BACK", hudFont, still.GUID, 360);

    // Opening: every game started counts as a sortie (global flag 0, saved with the scores).
    KT_SCRIPT& sortie = AddSampleScript(game, "Sortie Script");
    SetSheetColumn(sortie, 0,
                   {BlendCell(kBlendAlpha),
                    {kVar, var::System, kNoWait, 0, {{0, 1}, {1, 0}, {2, 0}, {3, 0}}},
                    {kVar, var::Math, kNoWait, 0, {{0, 0}, {3, 0}, {5, 0}, {6, 1}, {7, 1}}},
                    {kVar, var::System, kNoWait, 0, {{0, 1}, {1, 0}, {2, 0}, {3, 1}}},
                    {kCtrl, ctrl::Nop, kFrames, 200, {}},
                    {kCtrl, ctrl::Destroy, kNoWait, 0, {}}});
    PlaceText(game, opening, 10, "Opening Text", "THE SEA IS CALLING", hudFont, sortie.GUID, 200);
    PlaceText(game, opening, 40, "Opening Text 2", "GOOD LUCK, PILOT", hudFont, textScript.GUID, 240);
    PlaceText(game, ending, 10, "Ending Text", "THANK YOU FOR PLAYING", hudFont, textScript.GUID, 200);
    PlaceText(game, ending, 60, "Ending Text 2", "THE SEA IS SAFE AGAIN", hudFont, textScript.GUID, 240);

    // Stage 1: the island sea. Saucers, a gunship leading a V of darts, turrets on the islands, clouds that
    // turn golden as the stage goes on.
    const int32_t popcorn = game.GuidOf("Popcorn", KT_KIND_OBJECT);
    const int32_t dart = game.GuidOf("Dart", KT_KIND_OBJECT);
    const int32_t leader = game.GuidOf("Formation Leader", KT_KIND_OBJECT);
    const int32_t turret = game.GuidOf("Ground Turret", KT_KIND_OBJECT);
    const int32_t power = game.GuidOf("Power Item", KT_KIND_OBJECT);
    const int32_t speed = game.GuidOf("Speed Item", KT_KIND_OBJECT);
    const int32_t bombItem = game.GuidOf("Bomb Item", KT_KIND_OBJECT);
    const int32_t star = game.GuidOf("Score Star", KT_KIND_OBJECT);
    AddCloudLayer(stage1, clouds, 200);
    const int32_t seaStart = kMapRows * 32 - project.PLAYH;
    AddMapLayer(stage1, sea, 0, seaStart, 100, false);
    PlaceText(game, stage1, 90, "Stage 1 Title", "STAGE 1", titleFont, textScript.GUID, 160);
    PlaceText(game, stage1, 92, "Stage 1 Name", "THE SEA OF ISLES", hudFont, textScript.GUID, 210);
    for (int32_t i = 0; i < 6; ++i)
        Place(stage1, 120 + 60 * i, popcorn, 64 + 48 * i, -32).ITEMGUID = KT_REF(i == 2   ? power
                                                                                 : i == 5 ? speed
                                                                                          : 0);
    Place(stage1, 600, leader, 192, -32).ITEMGUID = KT_REF(power);
    KT_STAGE_PLACE& formation = Place(stage1, 900, 0, 192, -48);
    formation.MODE = 1;
    formation.GROUPGUID = KT_REF(game.GuidOf("V Formation", KT_KIND_GROUP));
    for (int32_t i = 0; i < 4; ++i) Place(stage1, 1200 + 50 * i, dart, i % 2 == 0 ? 80 : 304, -32);
    for (int32_t i = 0; i < 5; ++i)
        Place(stage1, 1500 + 40 * i, popcorn, 96 + 48 * i, -32).ITEMGUID = KT_REF(i == 2 ? bombItem : 0);
    Place(stage1, 1800, leader, 120, -32).ITEMGUID = KT_REF(power);
    Place(stage1, 1850, leader, 264, -32).ITEMGUID = KT_REF(star);
    // Turrets stand on island grass the scroll reaches during the stage, at most one per island row band.
    int32_t lastRow = kMapRows;
    for (int32_t row = (seaStart - 32) / 32; row > (seaStart - kStage1Time + 200) / 32; --row) {
        if (lastRow - row < 4) continue;
        for (int32_t x = 2; x < kMapColumns - 2; ++x)
            if (seaCells[static_cast<size_t>(row) * kMapColumns + x] == SeaGrass) {
                KT_STAGE_PLACE& p = Place(stage1, 0, turret, x * 32 + 16, row * 32 + 16);
                p.TYPE = 1;
                p.ITEMGUID = KT_REF(star);
                lastRow = row;
                break;
            }
    }
    // The clouds turn golden and slow down as the stage nears its end.
    KT_SCRIPT& sky = AddSampleScript(game, "Sky Script");
    SetSheetColumn(
        sky, 0,
        {{kCtrl, ctrl::Nop, kFrames, 900, {}},
         {kBg, bg::Color, kUntilDone, 0, {{0, 2}, {1, static_cast<int32_t>(0xC060C0FFu)}, {2, 600}, {3, 1}}},
         {kBg, bg::Speed, kUntilDone, 0, {{0, 2}, {2, 60}, {4, 240}}},
         {kCtrl, ctrl::Nop, kUntilDone, 0, {}}});
    Place(stage1, 0, AddScreenCharacter(game, "Sky Director", nullptr, 0, sky.GUID, 0), 192, 0);

    // Stage 2: the fortress. Waves of saucers and darts, a warning, then the boss; its director waits for
    // word of the boss's fall (work variable 1), fades the music and ends the stage.
    AddMapLayer(stage2, fortress, 0, kMapRows * 32 - project.PLAYH, 120, true);
    PlaceText(game, stage2, 90, "Stage 2 Title", "STAGE 2", titleFont, textScript.GUID, 160);
    PlaceText(game, stage2, 92, "Stage 2 Name", "THE IRON FORTRESS", hudFont, textScript.GUID, 210);
    for (int32_t i = 0; i < 6; ++i)
        Place(stage2, 150 + 45 * i, i % 2 == 0 ? popcorn : dart, 64 + 52 * i, -32).ITEMGUID =
            KT_REF(i == 3 ? power : 0);
    Place(stage2, 500, leader, 192, -32).ITEMGUID = KT_REF(bombItem);
    KT_STAGE_PLACE& formation2 = Place(stage2, 800, 0, 120, -48);
    formation2.MODE = 1;
    formation2.GROUPGUID = KT_REF(game.GuidOf("V Formation", KT_KIND_GROUP));
    for (int32_t i = 0; i < 6; ++i)
        Place(stage2, 1000 + 30 * i, popcorn, i % 2 == 0 ? 90 + 20 * i : 294 - 20 * i, -32).ITEMGUID =
            KT_REF(i == 4 ? power : 0);
    KT_SCRIPT& warning = AddSampleScript(game, "Warning Script");
    SetSheetColumn(
        warning, 0,
        {BlendCell(kBlendAlpha),
         {kSound, sound::Se, kNoWait, 0, {{0, game.GuidOf("Alarm", KT_KIND_SOUND)}}},
         {kSound, sound::Volume, kNoWait, 0, {{0, 60}, {1, 30}}},
         {kCtrl, ctrl::LoopIn, kNoWait, 0, {{0, 0}, {1, 4}}},
         {kDraw, draw::Color, kUntilDone, 0, {{0, 1}, {2, 0x204040FF}, {4, 15}}},
         {kDraw, draw::Color, kUntilDone, 0, {{0, 1}, {2, static_cast<int32_t>(0xFF4040FFu)}, {4, 15}}},
         {kCtrl, ctrl::LoopOut, kNoWait, 0, {{0, 0}}},
         {kSound, sound::Volume, kNoWait, 0, {{0, 30}, {1, 100}}},
         {kCtrl, ctrl::Destroy, kNoWait, 0, {}}});
    PlaceText(game, stage2, 1400, "Warning", "WARNING", titleFont, warning.GUID, 200);
    Place(stage2, 1560, game.GuidOf("Boss", KT_KIND_OBJECT), 192, -64).ITEMGUID = KT_REF(star);
    KT_SCRIPT& director = AddSampleScript(game, "Fortress Director Script");
    SetSheetGrid(
        director, 0, 2, 5,
        {{0, 0, {kVar, var::System, kNoWait, 0, {{0, 0}, {1, 1}, {2, 0}, {3, 0}}}},
         {0, 1, {kVar, var::Conditions, kNoWait, 0, {{0, 0}, {1, 1}, {2, 1}, {4, 0}}}},
         {0, 2, {kCtrl, ctrl::Nop, kFrames, 1, {}}},
         {1, 1, {kCtrl, ctrl::Nop, kFrames, 120, {}}},
         {1, 2, {kSound, sound::Volume, kUntilDone, 0, {{0, 60}, {1, 0}}}},
         {1, 3, {kDraw, draw::Fade, kUntilDone, 0, {{0, 0}, {1, Halves(0, 0)}, {2, Halves(255, 30)}}}},
         {1, 4, {kCtrl, ctrl::Next, kNoWait, 0, {{2, 1}}}}});
    Place(stage2, 0, AddScreenCharacter(game, "Fortress Director", nullptr, 0, director.GUID, 0), 192, 0);

    project.STAGETITLE = KT_REF(titleStage.GUID);
    project.STAGEPLAYER = KT_REF(selectStage.GUID);
    project.STAGEOP = KT_REF(opening.GUID);
    project.STAGEED = KT_REF(ending.GUID);
    project.STAGERANKING = KT_REF(ranking.GUID);
    project.Stages = {KT_REF(stage1.GUID), KT_REF(stage2.GUID)};
    project.Players = {KT_REF(fighter)};
    project.MAINLAYOUT = KT_REF(hudGuid);
    project.MAINLAYOUTV = KT_REF(hudGuid);
    project.DEBUGTAMA = KT_REF(game.GuidOf("Enemy Bullet", KT_KIND_OBJECT));
    project.DEFEXPLOSION = KT_REF(game.GuidOf("Explosion", KT_KIND_OBJECT));
    project.OVERBGM = KT_REF(titleTheme);
}
