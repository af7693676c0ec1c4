// Sample game: music, the score font, bullet patterns, a path, the characters with their logic-sheet
// scripts, a formation, the player ship with its weapons, options, gauge and power-up panel, an effect
// record and a model record.
#include <memory>

#include "project/kt_danmak.h"
#include "project/kt_effect.h"
#include "project/kt_font.h"
#include "project/kt_group.h"
#include "project/kt_model.h"
#include "project/kt_music.h"
#include "project/kt_object.h"
#include "project/kt_path.h"
#include "project/kt_player.h"
#include "sample_game.h"
#include "sample_game_records.h"
#include "sample_ogg.h"
#include "sample_script_builder.h"

namespace {

// Script categories and commands used here.
constexpr int32_t kCtrl = KT_SCRIPT_CTRL, kMove = KT_SCRIPT_MOVE, kAttack = KT_SCRIPT_ATTACK;
constexpr int32_t kNop = 0, kDestroy = 1;
constexpr int32_t kMoveXY = 0;
// MAIN_FLAG bits.
constexpr uint32_t kCanAttack = 1u << 0, kCanDefend = 1u << 1, kOutsideOfGame = 1u << 5,
                   kControlPlayer = 1u << 10;
// MAIN_KIND values.
constexpr int32_t kAerialEnemy = 0, kGroundEnemy = 1, kEnemyBullet = 2, kPlayer = 4, kOption = 5, kBomb = 8,
                  kItem = 9, kAerialAttack = 10, kUserDefined = 12;

int32_t Guid(SampleGameBuilder& game, const char* title, int32_t kind) {
    KT_MNG* r = game.Find(title, kind);
    return r != nullptr ? r->GUID : 0;
}

KT_OBJECT& AddObject(SampleGameBuilder& game, const char* title, int32_t mainKind, uint32_t flags,
                     const char* sprite, int32_t pattern) {
    auto o = std::make_unique<KT_OBJECT>();
    o->TITLE = title;
    o->CATEGORY2 = 4;
    o->MAINKIND = mainKind;
    o->ATTRIB = flags;
    o->PARAM[0] = pattern;
    if (sprite != nullptr) o->Sprites.emplace_back(Guid(game, sprite, KT_KIND_SPRITE));
    return game.Add(std::move(o));
}

void AddMusic(SampleGameBuilder& game, const char* title, const char* file, const SampleTune& tune) {
    auto music = std::make_unique<KT_MUSIC>();
    music->TITLE = title;
    music->CATEGORY2 = 4;
    music->VOLUME = 80;
    music->MUSICNAME = file;
    game.Add(std::move(music));
    game.AddFile(file, MakeSampleOgg(tune));
}

KT_DANMAK& AddPattern(SampleGameBuilder& game, const char* title) {
    auto d = std::make_unique<KT_DANMAK>();
    d->TITLE = title;
    d->CATEGORY2 = 4;
    return game.Add(std::move(d));
}

void AddBullets(KT_PLAYER_WEAPON& w, int32_t shot, int32_t sound, int32_t levels, int32_t speedY,
                int32_t repeat) {
    for (int32_t level = 0; level < levels; ++level)
        for (int32_t k = -level; k <= level; ++k) {
            KT_PLAYER_BULLET b;
            b.OBJGUID = KT_REF(shot);
            b.SNDGUID = KT_REF(k == 0 ? sound : 0);
            b.LEVEL = level;
            b.REPEAT = repeat;
            b.OFFSETX = 8 * k;
            b.OFFSETY = -16;
            b.SPEEDX = 60 * k;
            b.SPEEDY = speedY;
            b.POWER = 1 + level;
            b.SHOTMAX = 24;
            b.SHOTMIN = 1;
            b.UpdateTurned();
            w.Bullets.push_back(b);
        }
}

}  // namespace

void AddSampleCharacters(SampleGameBuilder& game) {
    AddMusic(game, "Title Theme", "bgm/title.ogg", {2, 220.0, 11025, 33075});
    AddMusic(game, "Stage Theme", "bgm/stage.ogg", {3, 261.6, 22050, 44100});
    AddMusic(game, "Boss Theme", "bgm/boss.ogg", {2, 196.0, 0, 0});

    auto font = std::make_unique<KT_FONT>();
    font->TITLE = "Score Font";
    font->CATEGORY2 = 4;
    font->SPRITEGUID = KT_REF(KT_GUID_SYSTEM_FIFTH);
    game.Add(std::move(font));

    KT_DANMAK& burst = AddPattern(game, "Aimed Burst");
    burst.SPEED = {0, 250, 320};
    burst.ANGLE = {1, -20, 20};
    burst.INTERVAL = {0, 40, 40};
    burst.SHOOTNUM = {0, 3, 3};
    burst.ADDANGLE = 10;
    burst.LIFEFRAME = 160;
    KT_DANMAK& spiral = AddPattern(game, "Boss Spiral");
    spiral.TARGETMODE = 2;
    spiral.ANGLE = {2, 0, 360};
    spiral.SPEED = {0, 180, 180};
    spiral.INTERVAL = {0, 6, 6};
    spiral.SHOOTNUM = {0, 8, 8};
    spiral.ADDANGLE = 45;
    spiral.LIFEFRAME = 600;
    spiral.LOCK = true;

    auto path = std::make_unique<KT_PATH>();
    path->TITLE = "Swoop";
    path->CATEGORY2 = 4;
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {120.0f, 160.0f}, {-120.0f, 320.0f}}) {
        KT_PATH_POINT p;
        p.POSX = x;
        p.POSY = y;
        p.CTRLFY = 60;
        p.CTRLBY = -60;
        path->Points.push_back(p);
    }
    path->UpdateLengths();
    const int32_t swoop = game.Add(std::move(path)).GUID;

    // Characters.
    const int32_t explosionSound = Guid(game, "Explosion", KT_KIND_SOUND);
    const int32_t shotSound = Guid(game, "Shot", KT_KIND_SOUND);
    KT_OBJECT& enemyBullet = AddObject(game, "Enemy Bullet", kEnemyBullet, kCanAttack, "Bullets", 1);
    enemyBullet.PARAM[2] = 1;
    KT_OBJECT& explosion = AddObject(game, "Explosion", kUserDefined, 0, "Bullets", 4);
    explosion.KINDPRIO = 3;
    explosion.EFFDIVX = explosion.EFFDIVY = 4;
    explosion.Effects.push_back(KT_OBJECT_EFF::Create(KT_OBJECT_EFF::ASPECT));
    explosion.Effects.push_back(KT_OBJECT_EFF::Create(KT_OBJECT_EFF::RASX));
    for (auto& e : explosion.Effects) e->ENABLED = true;
    KT_OBJECT& item = AddObject(game, "Power Item", kItem, kCanDefend, "Bullets", 3);
    item.ITEM_ENABLED[12] = true;  // one option more
    item.ITEM_PARAM[12] = 1;
    item.ASPILRANGE0 = 64;
    item.ASPILSPEED = 8;
    KT_OBJECT& shot = AddObject(game, "Player Shot", kAerialAttack, kCanAttack, "Bullets", 2);
    shot.PARAM[2] = 1;
    KT_OBJECT& bomb = AddObject(game, "Player Bomb", kBomb, kCanAttack, "Bullets", 4);
    bomb.PARAM[2] = 40;
    bomb.ENABLEBLUR = true;
    KT_OBJECT& option = AddObject(game, "Option", kOption, 0, "Bullets", 2);
    // Under player control from its first step: the sample has no entry script to fly it in.
    KT_OBJECT& ship =
        AddObject(game, "Player Ship", kPlayer, kCanAttack | kCanDefend | kControlPlayer, "Ship", -1);
    ship.PARAM[1] = 1;
    KT_OBJECT& popcorn = AddObject(game, "Popcorn", kAerialEnemy, kCanAttack | kCanDefend, "Enemy", 1);
    popcorn.PARAM[1] = 3, popcorn.PARAM[2] = 1, popcorn.PARAM[4] = 100;
    KT_OBJECT& leader =
        AddObject(game, "Formation Leader", kAerialEnemy, kCanAttack | kCanDefend, "Enemy", 1);
    leader.PARAM[1] = 10, leader.PARAM[4] = 300;
    KT_OBJECT& turret = AddObject(game, "Boss Turret", kGroundEnemy, kCanAttack | kCanDefend, "Enemy", 2);
    turret.PARAM[1] = 30, turret.PARAM[4] = 500;
    KT_OBJECT& boss = AddObject(game, "Boss", kAerialEnemy, kCanAttack | kCanDefend, "Enemy", 1);
    boss.PARAM[1] = 300, boss.PARAM[2] = 2, boss.PARAM[4] = 10000;
    boss.STRENABLED = true;
    boss.STRING = "BOSS %d";
    boss.FONTGUID = KT_REF(Guid(game, "Score Font", KT_KIND_FONT));
    boss.Born.CONTROL = 3;  // a relaxed chain trailing the boss
    for (int32_t i = 0; i < 3; ++i)
        boss.Born.Joints.push_back({-30, 30, 300, 12, 16, 2, 4, KT_REF(i == 2 ? turret.GUID : 0)});

    // Scripts.
    KT_SCRIPT& bulletTimer = AddSampleScript(game, "Explosion Script");
    SetSheetColumn(bulletTimer, 0, {{kCtrl, kNop, 2, 30, {}}, {kCtrl, kDestroy, 0, 0, {}}});
    explosion.Scripts.emplace_back(bulletTimer.GUID);

    KT_SCRIPT& popcornScript = AddSampleScript(game, "Popcorn Script");
    SetSheetColumn(
        popcornScript, 0,
        {{kMove, kMoveXY, 1, 0, {{1, 1}, {4, 120}, {5, 60}, {14, 1}}},
         {kAttack, KT_ATTACK_BARRAGE, 2, 90, {{0, burst.GUID}, {2, enemyBullet.GUID}, {4, shotSound}}},
         {kMove, kMoveXY, 1, 0, {{1, 1}, {4, 600}, {5, 180}}},
         {kCtrl, kDestroy, 0, 0, {}}});
    popcorn.Scripts.emplace_back(popcornScript.GUID);

    KT_SCRIPT& swoopScript = AddSampleScript(game, "Swoop Script");
    SetSheetColumn(
        swoopScript, 0,
        {{kMove, KT_MOVE_PATH, 1, 0, {{0, swoop}}},
         {kAttack, KT_ATTACK_SHOT, 0, 0, {{1, 1}, {3, 20}, {4, 1}, {7, 300}, {8, enemyBullet.GUID}}},
         {kCtrl, kDestroy, 0, 0, {}}});

    auto group = std::make_unique<KT_GROUP>();
    group->TITLE = "V Formation";
    group->CATEGORY2 = 4;
    group->SCORE = 1000;
    for (int32_t i = 0; i < 5; ++i)
        group->Members.push_back({(i - 2) * 32, -std::abs(i - 2) * 24, i * 8, KT_REF(popcorn.GUID),
                                  KT_REF(i == 2 ? swoopScript.GUID : 0)});
    const int32_t formation = game.Add(std::move(group)).GUID;

    KT_SCRIPT& leaderScript = AddSampleScript(game, "Leader Script");
    SetSheetColumn(leaderScript, 0,
                   {{kAttack, KT_ATTACK_FORMATION, 0, 0, {{0, formation}, {7, item.GUID}}},
                    {kMove, kMoveXY, 1, 0, {{1, 1}, {4, 500}, {5, 240}}},
                    {kCtrl, kDestroy, 0, 0, {}}});
    leader.Scripts.emplace_back(leaderScript.GUID);

    KT_SCRIPT& turretScript = AddSampleScript(game, "Turret Script");
    SetSheetColumn(turretScript, 0,
                   {{kAttack,
                     KT_ATTACK_SHOT,
                     2,
                     45,
                     {{1, 3}, {2, 30}, {3, 10}, {4, 1}, {7, 200}, {8, enemyBullet.GUID}, {10, shotSound}}}});
    turret.Scripts.emplace_back(turretScript.GUID);

    KT_SCRIPT& bossScript = AddSampleScript(game, "Boss Script");
    SetSheetColumn(bossScript, 0,
                   {{kMove, kMoveXY, 1, 0, {{1, 1}, {4, 140}, {5, 120}, {14, 1}}},
                    {kAttack, KT_ATTACK_CHILD, 0, 0, {{1, turret.GUID}}},
                    {kAttack, KT_ATTACK_BARRAGE, 2, 300, {{0, spiral.GUID}, {2, enemyBullet.GUID}}},
                    {kMove, KT_MOVE_PATH, 1, 0, {{0, swoop}}},
                    {kAttack, KT_ATTACK_FLASH, 2, 60, {{0, explosion.GUID}}}});
    SetSheetColumn(bossScript, 1,
                   {{kAttack,
                     KT_ATTACK_BARRAGE,
                     2,
                     200,
                     {{0, burst.GUID}, {2, enemyBullet.GUID}, {4, explosionSound}}}});
    boss.Scripts.emplace_back(bossScript.GUID);

    // The player ship.
    auto player = std::make_unique<KT_PLAYER>();
    player->TITLE = "Fighter";
    player->CATEGORY2 = 4;
    player->OBJGUID = KT_REF(ship.GUID);
    player->DEADITEMGUID = KT_REF(item.GUID);
    player->MAXSPEED = 3;
    player->MAXPOWER = 2;
    for (int32_t i = 0; i < KT_PLAYER::SPEED_LEVELS; ++i) {
        player->SPDMIN[i] = 150 + 25 * i;
        player->SPDNOR[i] = 300 + 50 * i;
        player->SPDMAX[i] = 450 + 50 * i;
    }
    player->BUTTON = {1, 1, 2, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};  // shot, sub (held), bomb, slow
    player->PATTERN = {1, 1, 1, 2, 2, 1, 1, 2, 2};
    player->BTNPRESS = 30;
    player->BOMBMUTEK = 180;
    player->DEADMUTEK = 120;
    player->MAXOPTION = 2;
    player->INITOPTION = 0;
    player->POWSPRITE = KT_REF(Guid(game, "Bullets", KT_KIND_SPRITE));
    player->BASEPTNNO = 4;
    KT_PLAYER_WEAPON vulcan;
    vulcan.NAME = "Vulcan";
    vulcan.KIND = KT_PLAYER_WEAPON::KIND_MAIN;
    vulcan.MAXPOWER = 2;
    AddBullets(vulcan, shot.GUID, shotSound, 3, -1200, 4);
    KT_PLAYER_WEAPON laser;
    laser.NAME = "Laser";
    laser.KIND = KT_PLAYER_WEAPON::KIND_SUB;
    AddBullets(laser, shot.GUID, shotSound, 1, -1600, 0);
    KT_PLAYER_WEAPON nova;
    nova.NAME = "Nova";
    nova.KIND = KT_PLAYER_WEAPON::KIND_BOMB;
    AddBullets(nova, bomb.GUID, explosionSound, 1, -200, -1);
    nova.Bullets[0].GAUGE = 0;
    player->Weapons = {vulcan, laser, nova};
    KT_PLAYER_GAUGE& power = player->Gauges[0];
    power.ENABLED = true;
    power.TITLE = "Power";
    power.MAX = 100;
    power.INCREMENT[3] = 1;  // per hit of a shot
    power.EFFECT[1] = true;  // one bomb more when full
    power.EFFECT[0] = true;  // then empty again
    for (int32_t i = 0; i < 2; ++i) {
        KT_PLAYER_OPTION& o = player->Options[i];
        o.OBJECTGUID0 = KT_REF(option.GUID);
        o.COMMON = true;
        o.TYPE = 0;
        o.Placement[0] = {i == 0 ? -24 : 24, 8, 0, 0};
        o.Placement[1] = {i == 0 ? -12 : 12, -16, 0, 0};
        o.DerivePlacements();
    }
    KT_PLAYER_POW speedUp;
    speedUp.NAME = "Speed Up";
    speedUp.PTNNO = 1;
    speedUp.SEGUID = KT_REF(Guid(game, "Item", KT_KIND_SOUND));
    speedUp.ITEM_ENABLED[8] = true;
    speedUp.ITEM_PARAM[8] = 1;
    KT_PLAYER_POW moreOptions = speedUp;
    moreOptions.NAME = "Option";
    moreOptions.PTNNO = 2;
    moreOptions.ITEM_ENABLED = {};
    moreOptions.ITEM_ENABLED[12] = true;
    moreOptions.ITEM_PARAM[12] = 1;
    player->Pows = {speedUp, moreOptions};
    game.Add(std::move(player));

    auto effect = std::make_unique<KT_EFFECT>();
    effect->TITLE = "Spark Seeds";
    effect->CATEGORY2 = 4;
    game.Add(std::move(effect));

    // A model the boss names; the player never draws models, and this one has no data files.
    auto model = std::make_unique<KT_MODEL>();
    model->TITLE = "Boss Model";
    model->CATEGORY2 = 4;
    model->DAEFILE = "boss.dae";
    model->Anims = {{0, 60, 1}};
    boss.MODEL3D = KT_REF(game.Add(std::move(model)).GUID);
}
