// A playing player: the state of one game in progress (score, lives, bombs, money, continues, combo,
// gauges, weapon levels) and the driver of the player's ship character. Each game step it reads its own
// button masks (written by the world from the replay recorder's mask, never live input), moves the ship
// with its speed levels inside the play area, fires the weapon rows bound to the buttons and keeps the
// trails the options follow. The ship, its shots and its options are ordinary characters in the pools.
//
// The ship pointer is borrowed: the world clears it when the ship is released (HN_WORLD::ClearPlayerShip)
// and at every stage end (HN_WORLD::KeepShipLives), and the shot lists lose a character when it is
// released (HN_WORLD::PurgeFromPlayers), so no pointer held here outlives its character.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "data/kt_array.h"
#include "runtime/player/hn_item.h"

class HN_WORLD;
class HN_OBJECT;
class KT_PLAYER;
class KT_OBJECT;
struct KT_PLAYER_WEAPON;
struct KT_PLAYER_BULLET;
struct KT_PLAYER_OPTION;
struct KT_PLAYER_POW;

// One bullet definition of a row's current weapon level in use (the script runner's shot command has
// its own, unrelated state).
struct HN_PLAYER_SHOT_STATE {
    int32_t Timer = 0;  // steps before the bullet may fire again
    const KT_PLAYER_BULLET* Bullet = nullptr;
    int32_t FromShip = -1;  // -1 fired from the firer (and COMMON options); 0 from options without COMMON
    float SweepStart = 0, SweepEnd = 0;  // radians
    float SweepPhase = 0;                // 0 .. 1 along the sweep
    float SweepStep = 0;                 // 1 / SWINGTIME
    float SweepAngle = 0;                // radians, added to the shot's direction while sweeping
};

// One weapon row: the record's weapons of one kind, the level of each and the current one.
struct HN_PLAYER_WEAPON {
    static constexpr int32_t LEVELS = 8;

    int32_t Count = 0;    // weapons of this kind
    int32_t Current = 0;  // index of the current weapon among them
    const KT_PLAYER_WEAPON* Weapon = nullptr;
    int32_t Level = 0;         // level of the current weapon when it was selected
    KT_ARRAY<int32_t> Levels;  // per weapon of the row
    KT_ARRAY<int32_t> Need;    // LEVELS entries: gauge value needed per level
    int32_t GaugeSel = 0;      // gauge 1..3 whose value must reach the need, 0 none
    KT_ARRAY<const KT_PLAYER_WEAPON*> List;
    KT_ARRAY<HN_PLAYER_SHOT_STATE> States;  // one per bullet of the current level
};

// One option slot: the option's settings and, while a stage runs, its character.
struct HN_PLAYER_OPTION {
    bool Active = false;
    const KT_PLAYER_OPTION* Option = nullptr;
    HN_OBJECT* Character = nullptr;  // borrowed; cleared when the character is released
    int32_t Placement = 0;
    std::array<float, 3> Prev{}, Target{}, Cur{};  // x, y, angle (radians)
    std::array<float, 2> Offset{};
    float FinalAngle = 0;
    float Blend = 0;
    int32_t DirTarget = 0;
    int32_t Spin = 0;
    float Radius = 0;
    std::array<KT_ARRAY<HN_OBJECT*>, 5> Shots;  // live shots per weapon kind
};

struct HN_TRAIL_POINT {
    float x = -9999.0f, y = 9999.0f;
    bool operator==(const HN_TRAIL_POINT&) const = default;
};

class HN_PLAYER {
public:
    static constexpr int32_t ROWS = 5;  // 0 main, 1 sub, 2 bomb, 3 option weapon, 4 counter
    static constexpr int32_t TRAIL = 256;
    static constexpr int32_t OPTION_SLOTS = 8;
    static constexpr int32_t GAUGES = 3;
    static constexpr int32_t BUTTONS = 15;
    static constexpr float SHIP_MARGIN = 8.0f;  // the ship stays this far inside the play area
    static constexpr int32_t NO_TRAIL_X = -9999, NO_TRAIL_Y = 9999;

    // A zeroed player bound to the world with its weapon rows and option slots set up from the record
    // (SetupWeapons). A null record, or one whose ship names no character, gives a player with no record
    // and empty rows (it never gets a ship). Never null.
    static HN_PLAYER* Create(HN_WORLD& world, KT_PLAYER* record);
    // Empties the option slots and the rows' lists and frees the player; no character is released.
    static void Delete(HN_PLAYER* player);

    HN_PLAYER(const HN_PLAYER&) = delete;
    HN_PLAYER& operator=(const HN_PLAYER&) = delete;

    // ---- Life cycle of the ship ----
    // At a stage start: a new ship below the field (moved in by its script), options, trails reset.
    void Respawn();
    // One game step (see hn_player_update.cpp for the order).
    void Update();
    // The ship was destroyed: it stays in play, invincible for DEADMUTEK steps, with full life; a life is
    // lost, or without one left the game-over sequence starts (not in the test mode).
    void OnShipLost();
    // At a stage end: the ship's life is carried to the next stage and the ship forgotten.
    void KeepShipLife();

    // ---- Weapon rows ----
    // Builds the rows, option slots, counters and trails from the record (part of Create).
    void SetupWeapons(KT_PLAYER* record);
    // Selects a weapon of row `row` from index `start` (the first usable one going forward when `check`),
    // rebuilding its shot states; the selected index (0 without a record or weapons).
    int32_t NextWeapon(int32_t row, int32_t start, bool check);

    // ---- Buttons ----
    // Button functions of the record, the indices ButtonBit takes. kBtnOptions moves the options to the
    // next placement (held: placement 1, or turning them), kBtnOptionsBack to the previous one.
    static constexpr int32_t kBtnMain = 0, kBtnSub = 1, kBtnBomb = 2, kBtnSlow = 3, kBtnFast = 4,
                             kBtnSpeedUp = 5, kBtnSpeedDown = 6, kBtnOptionWeapon = 7, kBtnOptions = 8,
                             kBtnNextMain = 9, kBtnNextSub = 10, kBtnNextOption = 11, kBtnNextBomb = 12,
                             kBtnPowerUp = 13, kBtnOptionsBack = 14;
    // The mask bit of button function i (0 when the record binds none, or for a bad index).
    uint32_t ButtonBit(int32_t i) const;
    bool Held(int32_t i) const { return (Hold & ButtonBit(i)) != 0; }
    bool NewlyPressed(int32_t i) const { return (Pressed & ButtonBit(i)) != 0; }
    bool NewlyReleased(int32_t i) const { return (Released & ButtonBit(i)) != 0; }
    // Takes this step's mask: hold, newly pressed, newly released and the previous mask.
    void TakeInput(uint32_t mask);

    // The highest usable speed level (MAXSPEED kept within the record's eight levels).
    int32_t MaxSpeedLevel() const;
    // Removes every character of `freed` (sorted by address) from the ship, every shot list and every
    // option slot of this player, keeping the order of the rest.
    void Purge(std::span<HN_OBJECT* const> freed);
    // Both trails back to "no position".
    void ResetTrails();
    // True when the player's ship and shots are turned for a horizontal stage.
    bool IsTurned() const { return Turned != 0; }

    // ---- Weapons (hn_player_weapon.cpp) ----
    // Fires row `row` from `firer`; the serial number of the last shot made, 0 when none.
    int32_t FireWeapon(int32_t row, HN_OBJECT* firer, bool withOptions, bool trigger, bool hold);
    // Spawns one shot of shot state `state` from `origin` (placed from the ship, owned by this player,
    // freed with its origin); null without an origin, a bullet or a free slot.
    HN_OBJECT* FireBullet(HN_PLAYER_SHOT_STATE& state, HN_OBJECT* origin);
    // Turns a shot fired from the option of slot `slot` with that option's position and angle.
    void TurnOptionShot(int32_t slot, HN_OBJECT* shot);
    // Weapon experience: `amount` levels for the rows 0..3 whose bit is set in `kinds` (all when 0).
    void SelectWeapons(int32_t amount, uint32_t kinds);
    // The charged sub weapon (SUBTYPE 1 or 2).
    void FireChargedSub();
    // Advances the direction sweeps of every shot state.
    void AdvanceSweeps();

    // ---- Options (hn_option.cpp) ----
    // The option slots in use: MAXOPTION kept within the eight slots (0 without a record).
    int32_t OptionSlotCount() const;
    // Active slots below the slot count that have an option and a character.
    int32_t ActiveOptionCount() const;
    // Spawns the option characters at a respawn, placed on the ship and aimed at their placements.
    void SpawnOptions();
    // Places and turns the option of slot `slot` (`control`: the ship is under player control, so the
    // option's buttons and placements are read).
    void UpdateOptions(int32_t slot, bool control);
    // Makes up to `count` inactive options active, lowest slot first.
    void AddOptions(int64_t count);
    // Puts up to `count` active options away, highest slot first; the first INITOPTION slots stay.
    void RemoveOptions(int64_t count);

    // ---- Items, the power-up panel and gauges (hn_item.cpp, hn_gauge.cpp) ----
    // Applies the enabled item effects, effect 15 on gauge `itemGauge`. `pickedUp`: collected in the
    // field, where POWDIS keeps weapons, experience, life and options from changing.
    void ApplyItem(const HN_ITEM_EFFECTS& item, int32_t itemGauge, bool pickedUp);
    // Whether applying the effects now would change anything. Changes nothing (the HUD asks every frame).
    bool CanUseItem(const HN_ITEM_EFFECTS& item) const;
    // Uses the selected power-up panel entry when it can be used (button 13).
    void UsePowerUp();
    // Changes gauge g (0..2) by `amount`, kept within 0..MAX, with the gauge's effects on reaching
    // either end.
    void AddXp(int32_t gauge, int32_t amount);

    // ---- Fields ----
    int32_t BasePower = 0;
    int32_t SpeedLevel = 0;
    HN_OBJECT* Ship = nullptr;
    std::array<float, 2> MoveStep{};
    std::array<float, 2> PrevPos{};
    int32_t MoveDir = 0;
    int32_t Turned = 0;
    int32_t StageDir = 0;
    uint32_t Hold = 0, Pressed = 0, Released = 0, PrevHold = 0;
    std::array<HN_PLAYER_WEAPON, ROWS> Weapons;
    std::array<KT_ARRAY<HN_OBJECT*>, ROWS> Shots;
    int32_t MainWait = 0, SubWait = 0, OptionWait = 0;
    int32_t IdleSteps = 0;
    int32_t MainHoldCount = 0, SlowHoldCount = 0, FastHoldCount = 0;
    KT_PLAYER* Record = nullptr;
    HN_WORLD* World = nullptr;
    int32_t MaxLife = 0;
    int32_t CarriedLife = 0;
    int32_t Score = 0;
    int32_t Lives = 0;
    int32_t Bombs = 0;
    int32_t Money = 0;
    int32_t Continues = 0;
    int32_t PowCursor = -1;
    int32_t Combo = 0;
    int32_t HitTimer = 0;
    int32_t Graze = 0, PrevGraze = 0;
    uint32_t GrazeGauges = 0;
    std::array<int32_t, GAUGES> Gauge{};
    std::array<HN_TRAIL_POINT, TRAIL> TrailAll{};
    std::array<HN_TRAIL_POINT, TRAIL> TrailMoved{};
    std::array<HN_PLAYER_OPTION, OPTION_SLOTS> Options;
    int32_t BombSerial = 0;

private:
    explicit HN_PLAYER(HN_WORLD& world);
    ~HN_PLAYER();

    // Steps of Update.
    void StepHoldCounters();
    void SwitchWeapons();
    void ChangeSpeedLevel();
    void Move(uint32_t directions);
    void ClampShip();
    void Fire();
    void StepGauges();
    void StepGraze();
    void PushTrails(bool moved);
};

// Direction tables indexed by the direction bits d = (hold >> 12) & 15 (bit 0 up, 1 down, 2 left,
// 3 right). Slots: 0 standing, 1 left, 2 right, 3 up, 4 down, 5 up-left, 6 up-right, 7 down-left,
// 8 down-right.
namespace hn_player_dir {
inline constexpr std::array<int32_t, 16> kSlot = {0, 3, 4, 0, 1, 5, 7, 1, 2, 6, 8, 2, 0, 3, 4, 0};
inline constexpr std::array<int32_t, 16> kSlotHorizontal = {0, 1, 2, 0, 4, 7, 8, 4, 3, 5, 6, 3, 0, 1, 2, 0};
inline constexpr std::array<int32_t, 16> kAngle = {0,     32768, 0,     0,     16384, 24576, 8192,  16384,
                                                   49152, 40960, 57344, 49152, 0,     0,     32768, 0};
}  // namespace hn_player_dir
