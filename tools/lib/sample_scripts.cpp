// Sample game: the logic sheets of the characters. Every enemy inherits its hit flash (sheet 10) and its
// explosion (sheet 11) from "Enemy Base"; bullets and shots destroy themselves when they hit (sheet 9);
// the boss runs five sheets started by its main task.
#include "project/kt_object.h"
#include "sample_characters.h"
#include "sample_game.h"
#include "sample_game_records.h"
#include "sample_script_builder.h"

namespace {

using namespace sample;

KT_OBJECT& Template(SampleGameBuilder& game, const char* title) {
    return *static_cast<KT_OBJECT*>(game.Find(title, KT_KIND_OBJECT));
}

// A script that takes the sheets it does not define from `base`.
KT_SCRIPT& AddDerived(SampleGameBuilder& game, const char* title, const KT_SCRIPT& base) {
    KT_SCRIPT& s = AddSampleScript(game, title);
    s.INHERITANCE = KT_REF(base.GUID);
    return s;
}

// Cells used by many sheets.
SampleCommand Forever() {
    return {kCtrl, ctrl::Nop, kUntilDone, 0, {}};
}
SampleCommand Wait(int32_t frames) {
    return {kCtrl, ctrl::Nop, kFrames, frames, {}};
}
SampleCommand Destroy() {
    return {kCtrl, ctrl::Destroy, kNoWait, 0, {}};
}

}  // namespace

void AddSampleScripts(SampleGameBuilder& game) {
    const int32_t explosion = Template(game, "Explosion").GUID;
    const int32_t explosionSound = game.GuidOf("Explosion", KT_KIND_SOUND);
    const int32_t bigExplosion = game.GuidOf("Big Explosion", KT_KIND_SOUND);
    const int32_t itemSound = game.GuidOf("Item", KT_KIND_SOUND);
    // An explosion where the character stands: one shot of the explosion, still, fired even off screen.
    const SampleCommand explode = {
        kAttack, attack::Shot, kNoWait, 0, {{1, 1}, {4, 1}, {5, 2}, {8, explosion}, {14, 1}}};

    // Bullets glow (additive: their dark ground adds nothing) and vanish when they hit the ship.
    KT_SCRIPT& bullet = AddSampleScript(game, "Bullet Script");
    SetSheetColumn(bullet, 0, {BlendCell(kBlendAdd), Forever()});
    SetSheetColumn(bullet, 9, {Destroy()});
    for (const char* b : {"Enemy Bullet", "Blue Bullet", "Rice Bullet", "Pellet", "Big Bullet"})
        Template(game, b).Scripts.emplace_back(bullet.GUID);
    KT_SCRIPT& star = AddDerived(game, "Star Bullet Script", bullet);
    SetSheetColumn(star, 0,
                   {BlendCell(kBlendAdd), {kMove, move::Rotate, kUntilDone, 0, {{0, 1}, {1, 360}, {2, 40}}}});
    Template(game, "Star Bullet").Scripts.emplace_back(star.GUID);

    // The ship's shots end at their first hit; the bomb swells, shakes and whitens the screen.
    KT_SCRIPT& shot = AddSampleScript(game, "Shot Script");
    SetSheetColumn(shot, 0, {BlendCell(kBlendAdd), Forever()});
    SetSheetColumn(shot, 9, {Destroy()});
    Template(game, "Player Shot").Scripts.emplace_back(shot.GUID);
    Template(game, "Player Laser").Scripts.emplace_back(shot.GUID);
    KT_SCRIPT& bomb = AddSampleScript(game, "Bomb Script");
    SetSheetColumn(bomb, 0,
                   {BlendCell(kBlendAdd),
                    {kMove, move::Scaling, kNoWait, 0, {{1, 600}, {2, 30}}},
                    {kDraw, draw::Shake, kNoWait, 0, {{0, 4}, {1, 4}, {2, 40}, {3, 3}}},
                    {kDraw, draw::Fade, kNoWait, 0, {{0, 0xFFFFFF}, {1, Halves(1, 160)}, {2, Halves(0, 40)}}},
                    Wait(70),
                    Destroy()});
    Template(game, "Player Bomb").Scripts.emplace_back(bomb.GUID);
    KT_SCRIPT& orb = AddSampleScript(game, "Option Script");
    SetSheetColumn(orb, 0, {BlendCell(kBlendAdd), Forever()});
    Template(game, "Option").Scripts.emplace_back(orb.GUID);

    // The explosion swells on its mesh, throws out embers and fades to nothing.
    KT_SCRIPT& blast = AddSampleScript(game, "Explosion Script");
    SetSheetColumn(
        blast, 0,
        {BlendCell(kBlendAdd),
         {kDraw, draw::Effect, kNoWait, 0, {{0, 3}, {2, 24}, {4, 190}, {5, 190}}},
         {kAttack,
          attack::Shot,
          kNoWait,
          0,
          {{0, 1}, {1, 3}, {2, 360}, {4, 1}, {5, 2}, {7, 120}, {8, Template(game, "Debris").GUID}, {14, 1}}},
         {kDraw, draw::Color, kNoWait, 0, {{0, 1}, {2, static_cast<int32_t>(0xFF000000u)}, {4, 24}}},
         Wait(26),
         Destroy()});
    Template(game, "Explosion").Scripts.emplace_back(blast.GUID);
    // Embers: a body that the physics world throws up and lets fall, spinning.
    KT_SCRIPT& ember = AddSampleScript(game, "Debris Script");
    // Heads or tails picks the side the ember flies to: the right column mirrors the left one.
    SetSheetGrid(
        ember, 0, 2, 8,
        {{0, 0, BlendCell(kBlendAdd)},
         {0, 1, Wait(1)},
         {0, 2, {kCtrl, ctrl::Random, kNoWait, 0, {{0, 50}}}},
         {0, 3, {kPhysics, physics::Impulse, kNoWait, 0, {{2, -2}, {3, -6}}}},
         {1, 2, {kPhysics, physics::Impulse, kNoWait, 0, {{2, 2}, {3, -6}}}},
         {0, 4, {kPhysics, physics::Torque, kNoWait, 0, {{0, 3}}}},
         {1, 3, {kPhysics, physics::Torque, kNoWait, 0, {{0, -3}}}},
         {0, 5, {kDraw, draw::Color, kNoWait, 0, {{0, 1}, {2, static_cast<int32_t>(0xFF000000u)}, {4, 50}}}},
         {1, 4, {kDraw, draw::Color, kNoWait, 0, {{0, 1}, {2, static_cast<int32_t>(0xFF000000u)}, {4, 50}}}},
         {0, 6, Wait(50)},
         {1, 5, Wait(50)},
         {0, 7, Destroy()},
         {1, 6, Destroy()}});
    Template(game, "Debris").Scripts.emplace_back(ember.GUID);

    // Items rise a little, then drift down; picked up, they chime and go.
    KT_SCRIPT& item = AddSampleScript(game, "Item Script");
    SetSheetColumn(item, 0,
                   {BlendCell(kBlendAlpha),
                    {kMove, move::XY, kNoWait, 0, {{3, 0}, {4, -220}}},
                    Wait(24),
                    {kMove, move::XY, kNoWait, 0, {{3, 0}, {4, 80}}},
                    Forever()});
    SetSheetColumn(item, 11, {{kSound, sound::Se, kNoWait, 0, {{0, itemSound}}}, Destroy()});
    for (const char* i : {"Power Item", "Speed Item", "Bomb Item", "Option Item", "Score Star"})
        Template(game, i).Scripts.emplace_back(item.GUID);

    // Once the field has faded in, the ship flies in from below it and then takes the player's controls;
    // when it is lost it explodes and blinks while it cannot be hit.
    KT_SCRIPT& ship = AddSampleScript(game, "Ship Script");
    SetSheetColumn(
        ship, 0,
        {BlendCell(kBlendAlpha),
         Wait(20),
         {kMove, move::XY, kUntilDone, 0, {{0, 3}, {1, 1}, {2, 1}, {3, 192}, {4, 384}, {5, 40}, {14, 1}}},
         {kCtrl, ctrl::Flag, kNoWait, 0, {{0, kControlPlayerBit}, {1, 1}}},
         Forever()});
    SetSheetColumn(
        ship, 11,
        {explode,
         {kSound, sound::Se, kNoWait, 0, {{0, bigExplosion}}},
         {kDraw, draw::Shake, kNoWait, 0, {{0, 5}, {1, 5}, {2, 30}, {3, 6}}},
         {kCtrl, ctrl::LoopIn, kNoWait, 0, {{0, 0}, {1, 12}}},
         {kDraw, draw::Color, kUntilDone, 0, {{0, 1}, {2, 0x30FFFFFF}, {4, 5}}},
         {kDraw, draw::Color, kUntilDone, 0, {{0, 1}, {2, static_cast<int32_t>(0xFFFFFFFFu)}, {4, 5}}},
         {kCtrl, ctrl::LoopOut, kNoWait, 0, {{0, 0}}},
         {kCtrl, ctrl::TaskStop, kNoWait, 0, {{0, 11}}}});
    Template(game, "Player Ship").Scripts.emplace_back(ship.GUID);

    // Every enemy: a white flash when hit; an explosion, a bang and gone when destroyed.
    KT_SCRIPT& enemy = AddSampleScript(game, "Enemy Base");
    SetSheetColumn(enemy, 10,
                   {{kDraw, draw::Color, kUntilDone, 0, {{1, 1}, {3, 0x00B0B0B0}, {4, 1}}},
                    {kDraw, draw::Color, kUntilDone, 0, {{1, 1}, {3, 0}, {4, 6}}},
                    {kCtrl, ctrl::TaskStop, kNoWait, 0, {{0, 10}}}});
    SetSheetColumn(enemy, 11,
                   {{kAttack, attack::Stop, kNoWait, 0, {}},
                    explode,
                    {kSound, sound::Se, kNoWait, 0, {{0, explosionSound}}},
                    Destroy()});

    const int32_t redBullet = Template(game, "Enemy Bullet").GUID;
    const int32_t blueBullet = Template(game, "Blue Bullet").GUID;
    const int32_t riceBullet = Template(game, "Rice Bullet").GUID;
    const int32_t starBullet = Template(game, "Star Bullet").GUID;
    const int32_t pellet = Template(game, "Pellet").GUID;
    const int32_t bigBullet = Template(game, "Big Bullet").GUID;

    // The saucer glides in, fires an aimed fan, rolls a number (two in five fire a ring as well), and
    // leaves on a curve.
    KT_SCRIPT& popcorn = AddDerived(game, "Popcorn Script", enemy);
    const SampleCommand curveAway = {kMove, move::Polar, kNoWait, 0, {{0, 1}, {2, 2}, {3, 180}, {4, 120}}};
    SetSheetGrid(popcorn, 0, 2, 7,
                 {{0, 0, BlendCell(kBlendAlpha)},
                  {0, 1, {kMove, move::XY, kUntilDone, 0, {{0, 3}, {1, 1}, {4, 120}, {5, 60}, {14, 1}}}},
                  {0,
                   2,
                   {kAttack,
                    attack::Shot,
                    kUntilDone,
                    0,
                    {{1, 3}, {2, 15}, {3, 20}, {4, 2}, {5, 0}, {7, 220}, {8, redBullet}}}},
                  {0, 3, {kVar, var::Random, kNoWait, 0, {{0, 1}, {1, 0}, {3, 1}, {4, 99}, {6, 0}}}},
                  // 40 > the roll: the ring.
                  {0, 4, {kVar, var::Conditions, kNoWait, 0, {{0, 2}, {1, 1}, {2, 40}, {4, 0}}}},
                  {0, 5, curveAway},
                  {0, 6, Forever()},
                  {1,
                   4,
                   {kAttack,
                    attack::Barrage,
                    kFrames,
                    80,
                    {{0, game.GuidOf("Ring Burst", KT_KIND_DANMAK)}, {2, blueBullet}}}},
                  {1, 5, curveAway},
                  {1, 6, Forever()}});
    Template(game, "Popcorn").Scripts.emplace_back(popcorn.GUID);

    // The dart swoops along a path, fires a rice bullet, then homes in on the ship for a while.
    KT_SCRIPT& dart = AddDerived(game, "Dart Script", enemy);
    SetSheetColumn(dart, 0,
                   {BlendCell(kBlendAlpha),
                    {kMove, move::Path, kNoWait, 0, {{0, game.GuidOf("Swoop", KT_KIND_PATH)}}},
                    Wait(40),
                    {kAttack, attack::Shot, kNoWait, 0, {{1, 1}, {4, 1}, {5, 0}, {7, 350}, {8, riceBullet}}},
                    Wait(30),
                    {kMove, move::Stop, kNoWait, 0, {{6, 1}}},
                    {kMove, move::Homing, kUntilDone, 0, {{1, 0}, {3, 260}, {4, 180}, {5, 50}}},
                    Forever()});
    Template(game, "Dart").Scripts.emplace_back(dart.GUID);

    // The gunship leads a V of darts, carries an option item, and fires bursts.
    KT_SCRIPT& leader = AddDerived(game, "Leader Script", enemy);
    SetSheetColumn(
        leader, 0,
        {BlendCell(kBlendAlpha),
         {kAttack,
          attack::Formation,
          kNoWait,
          0,
          {{0, game.GuidOf("V Formation", KT_KIND_GROUP)}, {7, Template(game, "Score Star").GUID}}},
         {kMove, move::XY, kUntilDone, 0, {{0, 3}, {1, 1}, {4, 140}, {5, 80}, {14, 1}}},
         {kCtrl, ctrl::Item, kNoWait, 0, {{0, Template(game, "Option Item").GUID}}},
         {kAttack,
          attack::Barrage,
          kFrames,
          150,
          {{0, game.GuidOf("Aimed Burst", KT_KIND_DANMAK)}, {2, redBullet}}},
         {kMove, move::XY, kNoWait, 0, {{3, 0}, {4, 100}}},
         Forever()});
    Template(game, "Formation Leader").Scripts.emplace_back(leader.GUID);

    // The ground turret turns to the ship and fires from its barrel.
    KT_SCRIPT& turret = AddDerived(game, "Turret Script", enemy);
    SetSheetColumn(turret, 0,
                   {BlendCell(kBlendAlpha),
                    {kMove, move::Rotate, kUntilDone, 0, {{2, 20}, {3, 1}}},
                    {kAttack,
                     attack::Shot,
                     kUntilDone,
                     0,
                     {{1, 1}, {3, 8}, {4, 3}, {5, 3}, {7, 250}, {8, blueBullet}, {13, 14}}},
                    Wait(50)});
    Template(game, "Ground Turret").Scripts.emplace_back(turret.GUID);

    // The boss's escorts circle it and fire pellets; told by the boss (signal 1) that it is hurt, they
    // close in and fire faster.
    KT_SCRIPT& escort = AddDerived(game, "Escort Script", enemy);
    SetSheetGrid(
        escort, 0, 2, 4,
        {{0, 0, BlendCell(kBlendAlpha)},
         {0, 1, {kCtrl, ctrl::RecvSig, kNoWait, 0, {{1, 0}, {2, 1}, {3, 1}}}},
         {0, 2, {kMove, move::Orbit, kNoWait, 0, {{0, 360}, {1, 90}, {2, 1}, {4, 240}, {5, 1}}}},
         {0,
          3,
          {kAttack, attack::Shot, kUntilDone, 0, {{1, 1}, {3, 40}, {4, 6}, {5, 0}, {7, 200}, {8, pellet}}}},
         {1, 1, {kMove, move::Orbit, kNoWait, 0, {{0, 360}, {1, 60}, {2, 1}, {4, 120}, {5, 1}}}},
         {1,
          2,
          {kAttack,
           attack::Shot,
           kUntilDone,
           0,
           {{1, 3}, {2, 20}, {3, 20}, {4, 6}, {5, 0}, {7, 240}, {8, pellet}}}},
         {1, 3, {kCtrl, ctrl::Nop, kFrames, 1, {}}}});
    Template(game, "Escort").Scripts.emplace_back(escort.GUID);
    // The turret on the tip of the boss's tail.
    KT_SCRIPT& tailGun = AddDerived(game, "Tail Turret Script", enemy);
    SetSheetColumn(
        tailGun, 0,
        {BlendCell(kBlendAlpha),
         {kAttack, attack::Shot, kNoWait, 0, {{1, 3}, {2, 20}, {4, 1}, {5, 0}, {7, 200}, {8, starBullet}}},
         Wait(45)});
    Template(game, "Boss Turret").Scripts.emplace_back(tailGun.GUID);

    // The boss.
    KT_SCRIPT& boss = AddDerived(game, "Boss Script", enemy);
    const int32_t escortGuid = Template(game, "Escort").GUID;
    SetSheetGrid(
        boss, 0, 2, 16,
        {{0, 0, BlendCell(kBlendAlpha)},
         {0, 1, {kSound, sound::Bgm, kNoWait, 0, {{0, game.GuidOf("Boss Theme", KT_KIND_MUSIC)}, {4, 1}}}},
         {0, 2, {kSound, sound::Se, kNoWait, 0, {{0, game.GuidOf("Alarm", KT_KIND_SOUND)}}}},
         {0,
          3,
          {kMove, move::XY, kUntilDone, 0, {{0, 3}, {1, 1}, {2, 1}, {3, 192}, {4, 120}, {5, 120}, {14, 1}}}},
         {0, 4, {kAttack, attack::Child, kNoWait, 0, {{0, 0}, {1, escortGuid}, {3, -90}}}},
         {0, 5, {kAttack, attack::Child, kNoWait, 0, {{0, 1}, {1, escortGuid}, {3, 90}}}},
         {0, 6, {kScore, score::Set, kNoWait, 0, {{0, 2}, {1, 16}, {2, 1500}}}},
         {0, 7, {kCtrl, ctrl::TaskRun, kNoWait, 0, {{0, 1}, {1, 1}}}},
         {0, 8, {kCtrl, ctrl::TaskRun, kNoWait, 0, {{0, 2}, {1, 1}}}},
         {0, 9, {kCtrl, ctrl::TaskRun, kNoWait, 0, {{0, 3}, {1, 1}}}},
         {0, 10, {kCtrl, ctrl::Life, kNoWait, 0, {{0, 50}, {1, 1}}}},
         // At half its life the boss shakes the screen, speeds the scroll and switches to its second attack.
         {1, 10, {kDraw, draw::Shake, kNoWait, 0, {{0, 6}, {1, 6}, {2, 40}, {3, 4}}}},
         {1, 11, {kCtrl, ctrl::SendSig, kNoWait, 0, {{0, 2}, {1, 16}, {2, 1}, {3, 1}}}},
         {1, 12, {kCtrl, ctrl::TaskStop, kNoWait, 0, {{0, 1}}}},
         {1, 13, {kCtrl, ctrl::TaskRun, kNoWait, 0, {{0, 4}, {1, 1}}}},
         {1, 14, {kBg, bg::Speed, kNoWait, 0, {{0, 1}, {2, 250}, {4, 90}}}},
         {1, 15, Forever()}});
    // Sheet 1: a spiral of stars, then an aimed fan of big bullets.
    SetSheetColumn(boss, 1,
                   {{kAttack,
                     attack::Barrage,
                     kFrames,
                     200,
                     {{0, game.GuidOf("Boss Spiral", KT_KIND_DANMAK)}, {2, starBullet}, {7, 30}}},
                    Wait(40),
                    {kAttack,
                     attack::Shot,
                     kUntilDone,
                     0,
                     {{1, 5}, {2, 12}, {3, 12}, {4, 3}, {5, 0}, {7, 250}, {8, bigBullet}, {13, 30}}},
                    Wait(60)});
    // Sheet 2: the tail swings from side to side; the links behind the first follow with a lag.
    SetSheetColumn(boss, 2,
                   {{kMove,
                     move::JointFk,
                     kUntilDone,
                     0,
                     {{0, Halves(1, 50)}, {1, Halves(35, 0)}, {2, Halves(22, 0)}, {3, Halves(60, 85)}}},
                    {kMove,
                     move::JointFk,
                     kUntilDone,
                     0,
                     {{0, Halves(1, 50)}, {1, Halves(-35, 0)}, {2, Halves(22, 0)}, {3, Halves(60, 85)}}}});
    // Sheet 3: a bonus when both escorts fall within 15 seconds.
    SetSheetGrid(boss, 3, 2, 3,
                 {{0, 0, {kScore, score::Conditions, kNoWait, 0, {{0, 900}, {4, 1}, {5, 2}}}},
                  {0, 1, {kCtrl, ctrl::TaskStop, kNoWait, 0, {{0, 3}}}},
                  {1, 0, {kScore, score::Add, kNoWait, 0, {{0, 3000}}}},
                  {1, 1, {kSound, sound::Se, kNoWait, 0, {{0, itemSound}}}},
                  {1, 2, {kCtrl, ctrl::TaskStop, kNoWait, 0, {{0, 3}}}}});
    // Sheet 4: rings of big bullets, fans of rice, and a restless flight.
    SetSheetColumn(
        boss, 4,
        {{kAttack,
          attack::Barrage,
          kFrames,
          90,
          {{0, game.GuidOf("Ring Burst", KT_KIND_DANMAK)}, {2, bigBullet}}},
         {kAttack,
          attack::Shot,
          kNoWait,
          0,
          {{1, 7}, {2, 8}, {4, 1}, {5, 0}, {7, 320}, {8, riceBullet}, {13, 30}}},
         {kMove,
          move::XY,
          kUntilDone,
          0,
          {{0, 5}, {1, 1}, {2, 1}, {3, 80}, {4, 90}, {5, 60}, {6, 304}, {7, 150}, {8, 1}, {14, 1}}}});
    // Sheet 11: destroyed. A white flash, a chain of explosions, the bonus, and word to the stage.
    SetSheetColumn(boss, 11,
                   {{kAttack, attack::Stop, kNoWait, 0, {}},
                    {kSound, sound::Se, kNoWait, 0, {{0, bigExplosion}}},
                    {kDraw, draw::Fade, kNoWait, 0, {{0, 0xFFFFFF}, {1, Halves(1, 255)}, {2, Halves(0, 60)}}},
                    {kDraw, draw::Shake, kNoWait, 0, {{0, 8}, {1, 8}, {2, 60}, {3, 3}}},
                    // Every bullet on the field turns into a score star.
                    {kAttack, attack::Flash, kNoWait, 0, {{0, Template(game, "Score Star").GUID}, {2, 2}}},
                    {kAttack,
                     attack::Shot,
                     kNoWait,
                     0,
                     {{0, 1}, {1, 8}, {2, 360}, {4, 1}, {5, 2}, {7, 150}, {8, explosion}, {14, 1}}},
                    {kVar, var::Math, kNoWait, 0, {{0, 0}, {1, 1}, {2, 1}, {5, 0}, {6, 1}, {7, 0}}},
                    {kVar, var::System, kNoWait, 0, {{0, 0}, {1, 1}, {2, 0}, {3, 1}}},
                    {kScore, score::Add, kNoWait, 0, {{0, 10000}}},
                    Destroy()});
    Template(game, "Boss").Scripts.emplace_back(boss.GUID);
}
