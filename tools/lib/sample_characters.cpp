// Sample game: music, the fonts, bullet patterns, paths, the character templates (their scripts come in
// sample_scripts.cpp), the formation, the player ship with its weapons, options, gauge and power-up panel,
// an effect record and a model record.
#include "sample_characters.h"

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

namespace {

using namespace sample;

KT_OBJECT& AddObject(SampleGameBuilder& game, const char* title, int32_t mainKind, uint32_t flags,
                     const char* sprite, int32_t pattern) {
    auto o = std::make_unique<KT_OBJECT>();
    o->TITLE = title;
    o->CATEGORY2 = 4;
    o->MAINKIND = mainKind;
    o->ATTRIB = flags;
    o->PARAM[0] = pattern;
    if (sprite != nullptr) o->Sprites.emplace_back(game.GuidOf(sprite, KT_KIND_SPRITE));
    return game.Add(std::move(o));
}

// An enemy: life, attack 1 (what touching it costs the ship), score.
KT_OBJECT& AddEnemy(SampleGameBuilder& game, const char* title, int32_t mainKind, uint32_t flags,
                    const char* sprite, int32_t pattern, int32_t life, int32_t score) {
    KT_OBJECT& o = AddObject(game, title, mainKind, kCanAttack | kCanDefend | flags, sprite, pattern);
    o.PARAM[1] = life;
    o.PARAM[2] = 1;
    o.PARAM[4] = score;
    return o;
}

KT_OBJECT& AddItem(SampleGameBuilder& game, const char* title, int32_t pattern, int32_t effect,
                   int32_t amount) {
    KT_OBJECT& o = AddObject(game, title, kItem, kCanDefend, "Items", pattern);
    o.ITEM_ENABLED[static_cast<size_t>(effect)] = true;
    o.ITEM_PARAM[static_cast<size_t>(effect)] = amount;
    // Drawn to the ship from 48 pixels while it fires, from anywhere once it has not fired for a second.
    o.ASPILRANGE0 = 48;
    o.ASPILRANGE1 = 600;
    o.ASPILSPAN = 60;
    o.ASPILSPEED = 8;
    return o;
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

void AddFont(SampleGameBuilder& game, const char* title, const char* sprite) {
    auto font = std::make_unique<KT_FONT>();
    font->TITLE = title;
    font->CATEGORY2 = 4;
    font->SPRITEGUID = KT_REF(game.GuidOf(sprite, KT_KIND_SPRITE));
    game.Add(std::move(font));
}

KT_DANMAK& AddPattern(SampleGameBuilder& game, const char* title) {
    auto d = std::make_unique<KT_DANMAK>();
    d->TITLE = title;
    d->CATEGORY2 = 4;
    return game.Add(std::move(d));
}

void AddPath(SampleGameBuilder& game, const char* title,
             std::initializer_list<std::pair<float, float>> points, float bend) {
    auto path = std::make_unique<KT_PATH>();
    path->TITLE = title;
    path->CATEGORY2 = 4;
    for (auto [x, y] : points) {
        KT_PATH_POINT p;
        p.POSX = x;
        p.POSY = y;
        p.CTRLFY = bend;
        p.CTRLBY = -bend;
        path->Points.push_back(p);
    }
    path->UpdateLengths();
    game.Add(std::move(path));
}

void AddBullets(KT_PLAYER_WEAPON& w, int32_t shot, int32_t ptnno, int32_t sound, int32_t levels,
                int32_t speedY, int32_t repeat) {
    for (int32_t level = 0; level < levels; ++level)
        for (int32_t k = -level; k <= level; ++k) {
            KT_PLAYER_BULLET b;
            b.OBJGUID = KT_REF(shot);
            b.SNDGUID = KT_REF(k == 0 ? sound : 0);
            b.LEVEL = level;
            b.REPEAT = repeat;
            b.PTNNO = ptnno;  // without it the shot would show pattern 0: nothing, and no hit box
            b.OFFSETX = 10 * k;
            b.OFFSETY = -16;
            b.SPEEDX = 90 * k;
            b.SPEEDY = speedY;
            b.POWER = 1 + level;
            b.SHOTMAX = 40;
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

    AddFont(game, "Score Font", "Score Font Sprite");
    AddFont(game, "HUD Font", "HUD Font Sprite");
    AddFont(game, "Title Font", "Title Font Sprite");

    // Bullet patterns for the barrage emitters.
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
    spiral.SHOOTNUM = {0, 6, 6};
    spiral.ADDANGLE = 60;
    spiral.LIFEFRAME = 600;
    spiral.LOCK = true;
    KT_DANMAK& ring = AddPattern(game, "Ring Burst");
    ring.TARGETMODE = 2;
    ring.ANGLE = {0, 0, 0};
    ring.SPEED = {0, 160, 160};
    ring.INTERVAL = {0, 40, 40};
    ring.SHOOTNUM = {0, 16, 16};
    ring.ADDANGLE = 22;
    ring.LIFEFRAME = 120;

    // Paths: a swoop across the field and a loop.
    AddPath(game, "Swoop", {{0.0f, 0.0f}, {120.0f, 160.0f}, {-120.0f, 320.0f}, {0.0f, 520.0f}}, 60.0f);
    AddPath(game, "Dive", {{0.0f, 0.0f}, {-80.0f, 120.0f}, {60.0f, 220.0f}, {140.0f, 520.0f}}, 80.0f);

    // Bullets.
    for (auto [title, pattern, flags] :
         {std::tuple{"Enemy Bullet", 1, 0u}, std::tuple{"Blue Bullet", 2, 0u},
          std::tuple{"Rice Bullet", 3, kTurnToMove}, std::tuple{"Star Bullet", 4, 0u},
          std::tuple{"Pellet", 5, 0u}, std::tuple{"Big Bullet", 6, 0u}}) {
        // Bullets react to flashes: the boss's fall turns every bullet on the field into a score star.
        KT_OBJECT& b =
            AddObject(game, title, kEnemyBullet, kCanAttack | kReactToFlash | flags, "Bullets", pattern);
        b.PARAM[2] = 1;
    }

    // The explosion, drawn on a divided mesh so it can swell and ripple.
    KT_OBJECT& explosion = AddObject(game, "Explosion", kUserDefined, 0, "Explosion", -1);
    explosion.KINDPRIO = 3;
    explosion.EFFDIVX = explosion.EFFDIVY = 4;
    explosion.Effects.push_back(KT_OBJECT_EFF::Create(KT_OBJECT_EFF::ASPECT));
    explosion.Effects.push_back(KT_OBJECT_EFF::Create(KT_OBJECT_EFF::RASX));
    for (auto& e : explosion.Effects) e->ENABLED = true;
    // Embers thrown out by an explosion: physics bodies that fall and tumble.
    KT_OBJECT& debris = AddObject(game, "Debris", kUserDefined, 0, "Bullets", 6);
    debris.KINDPRIO = 3;
    debris.B2_ENABLE = true;
    debris.B2_PHYSICS = true;
    debris.B2_RESTITUTION = 0.3f;
    debris.B2_GROUP = -1;  // embers pass through one another
    KT_OBJECT_SHAPE ember;
    ember.TYPE = 0;
    ember.SX[0] = 6;
    ember.SY[0] = 6;
    debris.Shapes.push_back(ember);

    // Items.
    // Weapon experience: one level more; and the power-up panel's cursor moves on by one.
    KT_OBJECT& power = AddItem(game, "Power Item", 1, 7, 1);
    power.ITEM_ENABLED[14] = true;
    power.ITEM_PARAM[14] = 1;
    AddItem(game, "Speed Item", 2, 8, 1);
    AddItem(game, "Bomb Item", 3, 3, 1);
    KT_OBJECT& optionItem = AddItem(game, "Option Item", 4, 12, 1);
    AddItem(game, "Score Star", 5, 0, 500);

    // The player's side.
    KT_OBJECT& shot = AddObject(game, "Player Shot", kAerialAttack, kCanAttack, "Shots", 1);
    shot.PARAM[2] = 1;
    KT_OBJECT& laser = AddObject(game, "Player Laser", kAerialAttack, kCanAttack, "Shots", 2);
    laser.PARAM[2] = 1;
    KT_OBJECT& bomb = AddObject(game, "Player Bomb", kBomb, kCanAttack, "Shots", 3);
    bomb.PARAM[2] = 40;
    bomb.ENABLEBLUR = true;
    KT_OBJECT& option = AddObject(game, "Option", kOption, 0, "Items", -1);
    // The ship flies in by its script and takes the controls when it arrives.
    KT_OBJECT& ship = AddObject(game, "Player Ship", kPlayer, kCanAttack | kCanDefend, "Ship", -1);
    ship.PARAM[1] = 1;

    // Enemies.
    AddEnemy(game, "Popcorn", kAerialEnemy, 0, "Enemies", -1, 3, 100);
    AddEnemy(game, "Dart", kAerialEnemy, kTurnToMove, "Enemies", -2, 2, 150);
    AddEnemy(game, "Formation Leader", kAerialEnemy, 0, "Enemies", -3, 14, 500);
    AddEnemy(game, "Ground Turret", kGroundEnemy, kSyncBackground, "Turret", -1, 6, 300);
    AddEnemy(game, "Escort", kAerialEnemy, 0, "Enemies", -3, 24, 1000);
    KT_OBJECT& turret = AddEnemy(game, "Boss Turret", kAerialEnemy, 0, "Turret", -1, 40, 800);
    KT_OBJECT& boss =
        AddEnemy(game, "Boss", kAerialEnemy, kJoints | kLifeGauge | kImportant, "Boss", 1, 400, 20000);
    boss.PARAM[2] = 5;
    // A tail of links hangs from the hull, swung by the boss's script (forward kinematics); the first joint
    // is the hull's edge (not drawn), the last carries the turret.
    boss.Born.CONTROL = 1;
    boss.Born.Joints.push_back({0, 0, 0, 40, 40, 0, 0, KT_REF(0)});
    for (int32_t i = 0; i < 4; ++i) boss.Born.Joints.push_back({0, 0, 0, 22, 22, -1, 0, KT_REF(0)});
    boss.Born.Joints.push_back({0, 0, 0, 22, 22, 0, 0, KT_REF(turret.GUID)});

    auto group = std::make_unique<KT_GROUP>();
    group->TITLE = "V Formation";
    group->CATEGORY2 = 4;
    group->SCORE = 1000;
    for (int32_t i = 0; i < 5; ++i)
        group->Members.push_back({(i - 2) * 36, -std::abs(i - 2) * 28, i * 8,
                                  KT_REF(game.GuidOf("Dart", KT_KIND_OBJECT)), KT_REF(0)});
    game.Add(std::move(group));

    // The player.
    auto player = std::make_unique<KT_PLAYER>();
    player->TITLE = "Fighter";
    player->CATEGORY2 = 4;
    player->OBJGUID = KT_REF(ship.GUID);
    player->DEADITEMGUID = KT_REF(power.GUID);
    player->MAXSPEED = 3;
    player->MAXPOWER = 2;
    for (int32_t i = 0; i < KT_PLAYER::SPEED_LEVELS; ++i) {
        player->SPDMIN[i] = 150 + 25 * i;
        player->SPDNOR[i] = 300 + 50 * i;
        player->SPDMAX[i] = 450 + 50 * i;
    }
    // Shot, sub (held), bomb, slow; the option weapon with the shot; the power-up panel on button 4.
    player->BUTTON = {1, 1, 2, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 5, 0};
    // Level flight, banking left and right, each an animation of the flame.
    player->PATTERN = {-1, -2, -3, -1, -1, -2, -3, -2, -3};
    player->BTNPRESS = 30;
    player->BOMBMUTEK = 180;
    player->DEADMUTEK = 120;
    player->MAXOPTION = 2;
    player->INITOPTION = 0;
    player->POWSPRITE = KT_REF(game.GuidOf("Items", KT_KIND_SPRITE));
    player->BASEPTNNO = 5;
    player->COLOR0 = 0x90FFFFFFu;  // panel entries; the one under the cursor in full colour
    player->COLOR1 = 0xFFFFFFFFu;
    const int32_t shotSound = game.GuidOf("Shot", KT_KIND_SOUND);
    KT_PLAYER_WEAPON vulcan;
    vulcan.NAME = "Vulcan";
    vulcan.KIND = KT_PLAYER_WEAPON::KIND_MAIN;
    vulcan.MAXPOWER = 2;
    AddBullets(vulcan, shot.GUID, 1, shotSound, 3, -1200, 4);
    KT_PLAYER_WEAPON beam;
    beam.NAME = "Laser";
    beam.KIND = KT_PLAYER_WEAPON::KIND_SUB;
    AddBullets(beam, laser.GUID, 2, shotSound, 1, -1600, 0);
    KT_PLAYER_WEAPON nova;
    nova.NAME = "Nova";
    nova.KIND = KT_PLAYER_WEAPON::KIND_BOMB;
    AddBullets(nova, bomb.GUID, 3, game.GuidOf("Big Explosion", KT_KIND_SOUND), 1, -300, -1);
    nova.Bullets[0].GAUGE = 0;
    player->Weapons = {vulcan, beam, nova};
    KT_PLAYER_GAUGE& charge = player->Gauges[0];
    charge.ENABLED = true;
    charge.TITLE = "Power";
    charge.MAX = 100;
    charge.INCREMENT[3] = 1;  // per hit of a shot
    charge.INCREMENT[4] = 5;  // per enemy destroyed
    charge.EFFECT[1] = true;  // one bomb more when full
    charge.EFFECT[0] = true;  // then empty again
    for (int32_t i = 0; i < 2; ++i) {
        KT_PLAYER_OPTION& o = player->Options[i];
        o.OBJECTGUID0 = KT_REF(option.GUID);
        o.COMMON = true;
        o.TYPE = 0;
        o.Placement[0] = {i == 0 ? -26 : 26, 8, 0, 0};
        o.Placement[1] = {i == 0 ? -12 : 12, -18, 0, 0};
        o.DerivePlacements();
    }
    KT_PLAYER_POW speedUp;
    speedUp.NAME = "Speed Up";
    speedUp.PTNNO = 2;
    speedUp.SEGUID = KT_REF(game.GuidOf("Item", KT_KIND_SOUND));
    speedUp.ITEM_ENABLED[8] = true;
    speedUp.ITEM_PARAM[8] = 1;
    KT_PLAYER_POW moreOptions = speedUp;
    moreOptions.NAME = "Option";
    moreOptions.PTNNO = 4;
    moreOptions.ITEM_ENABLED = {};
    moreOptions.ITEM_ENABLED[12] = true;
    moreOptions.ITEM_PARAM[12] = 1;
    KT_PLAYER_POW morePower = speedUp;
    morePower.NAME = "Power";
    morePower.PTNNO = 1;
    morePower.ITEM_ENABLED = {};
    morePower.ITEM_ENABLED[7] = true;
    morePower.ITEM_PARAM[7] = 1;
    player->Pows = {speedUp, moreOptions, morePower};
    game.Add(std::move(player));
    (void)optionItem;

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
