// The runtime world: every piece of state that lives while the game runs hangs off it. One instance per
// run (created by StartRuntime, destroyed in shutdown), but the class is constructible on its own so a
// test can make two worlds side by side.
//
// Lists hold borrowed character pointers into the pools; characters are released only at the start of a
// step (the kill list) or at a stage end, so pointers gathered during a step stay valid until the next
// step begins. Anything that remembers a character across steps keeps its serial number.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "data/kt_array.h"
#include "runtime/hn_object.h"
#include "runtime/hn_pool.h"

class KT_DEVICE;
class KT_PROJECT;
class KT_STAGE;
class KT_OBJECT;
class KT_SCRIPT;
class KT_SOUND;
class KT_MUSIC;
class KT_FONT;
class KT_LAYOUT;
class KT_MNG;
struct KT_STAGE_PRIO;
struct KT_STAGE_PLACE;
class HN_LAYOUT;
class HN_SCROLL;
class HN_PLAYER;
class HN_BARRAGE;
class HN_SPAWN;
class HN_REPLAY;
class HN_SCORE;
class b2World;

// Game modes. A demo or a replay is MODE_GAME with Playback set.
enum HN_MODE : int32_t {
    MODE_BOOT = 0,
    MODE_TITLE = 1,
    MODE_RANKING = 2,
    MODE_NAMEENTRY = 3,
    MODE_SELECT = 4,
    MODE_OPENING = 5,
    MODE_GAME = 6,
    MODE_ENDING = 7,
    MODE_TEST = 8,
};

// A screen fade: a rectangle drawn in a colour whose alpha moves from start to target over `frames`
// steps. Alpha above 255 is drawn as 255; 0 or below draws nothing.
struct HN_FADE {
    int32_t x = 0, y = 0, w = 0, h = 0;
    int32_t counter = 1, frames = 1;
    int32_t start = 0, target = 0, current = 0;
    uint32_t color = 0;

    // The rectangle, counter 1, frames 1, every alpha 0.
    void Reset(int32_t x, int32_t y, int32_t w, int32_t h);
    // One step: when counter differs from frames, counter + 1 and the alpha moves on. Frames of 0 or
    // below (or a counter past them) end the fade at its target: nothing divides by zero or runs on.
    void Step();
};

// The physics context of a stage (present from stage start to stage end when the project uses Box2D).
struct HN_PHYSICS {
    HN_WORLD* World = nullptr;
    KT_PROJECT* Project = nullptr;
    float GravityX = 0, GravityY = 0;  // metres per second squared (project value / 32)
    std::unique_ptr<b2World> B2;
    HN_PHYSICS();
    ~HN_PHYSICS();
};

// The play rectangle the runtime reads (x, y, w, h); copied from the project at start and overwritten
// by every stage start from the layout.
struct HN_RECT {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// What the character update asks of the players (the players subsystem implements it; tests fake it).
class HN_PLAYER_VIEW {
public:
    virtual ~HN_PLAYER_VIEW() = default;
    // The ship of the first player, or null.
    virtual HN_OBJECT* FirstShip() = 0;
    // Index of the player whose ship `object` is, or -1.
    virtual int32_t PlayerOfShip(const HN_OBJECT* object) = 0;
    // Steps since the first player last attacked.
    virtual int32_t StepsSinceAttack() = 0;
    // The player moves horizontally (following swaps x and y).
    virtual bool IsHorizontal(const HN_PLAYER* player) = 0;
};

class HN_WORLD {
public:
    static constexpr int32_t WORK_COUNT = 256;
    static constexpr int32_t MAX_REPLAY_SPEED = 16;

    // Lists empty, JumpTo -1, every switch 0 but DrawEnabled, mode MODE_BOOT, and the two pools sized by
    // the project's MAXNORMAL and MAXCRITICAL (negative counts give empty pools). `device` supplies the
    // input masks and the play-field render targets.
    HN_WORLD(KT_PROJECT& project, KT_DEVICE& device);
    ~HN_WORLD();
    HN_WORLD(const HN_WORLD&) = delete;
    HN_WORLD& operator=(const HN_WORLD&) = delete;

    // ---- Life cycle ----
    // Releases the running stage's assets, every layout, character, controller, player and emitter, and
    // the spawn queues.
    void FreeAll();
    // Starts `stage` (null: the built-in stage, GUID -3) at frame startFrame. Without either, no stage
    // runs. The running stage must have been ended first.
    void StartStage(KT_STAGE* stage, int32_t startFrame);
    // Ends the running stage; nothing when none runs (so it may be called twice).
    void EndStage();

    // ---- One game step ----
    void Tick();

    // ---- Characters ----
    // Takes a slot of pool 0 or 1 (reset character, serial from SerialCounter, appended to Objects), or
    // null when the pool is full (a full pool 1 writes DebugError kind 2).
    HN_OBJECT* AllocObject(int32_t pool);
    // Spawns a character from template T (script S, or T's first script). Null without T or when the
    // pool is full. Callers set the position afterwards.
    HN_OBJECT* SpawnObject(const KT_OBJECT* templ, const KT_SCRIPT* script);
    // Releases the character and, recursively, every live character whose parent it is; each is removed
    // from Objects and KillList. Safe on a parent cycle and on a character released already (nothing).
    void FreeObject(HN_OBJECT* object);
    // Queues the character for release at the start of the next step (once).
    void Kill(HN_OBJECT* object);
    // The live character with that serial number, or null (0 and negatives give null).
    HN_OBJECT* FindBySerial(int32_t serial) const;
    // Number of live characters (non-null entries of Objects).
    int32_t LiveCount() const;
    HN_POOL& Pool(int32_t i) { return i == 1 ? pool1_ : pool0_; }

    // ---- Call sites that later subsystems fill (hn_world_parts.cpp) ----
    // Replay recorder: this step's mask (during playback the recorded one); writes Analog.
    uint32_t SampleReplay(uint32_t hold, int32_t analogX, int32_t analogY);
    bool ReplayPlaying() const;  // the recorder plays back
    // Players: the first player's hold, pressed, released and previous masks from this step's mask.
    void PassInputToFirstPlayer(uint32_t mask);
    // Score table: defaults, then score.bin with the saved settings (runtime start).
    void ScoreSetDefaults();
    void ScoreLoad();
    void UpdateBgmFade();         // sound control
    void PauseMusic();            // sound control: current music paused under its stream lock
    void ResumeMusic();           // sound control: current music resumed if it was paused
    void PlayBgm(KT_MNG* music);  // sound control: null stops the music
    void StopAllSounds();         // sound control: every loaded effect of Sounds stopped at once
    void PlaySe(KT_MNG* sound);   // sound control
    void GameOver();              // game modes: the game-over sequence
    void RunModes();              // game modes
    void UpdateLayouts();         // HUD layouts (live input)
    HN_LAYOUT* CreateLayout(KT_LAYOUT* layout);  // HUD layouts; null until they exist
    void DeleteLayout(HN_LAYOUT* layout);
    void UpdatePlayers();   // players
    void RespawnPlayers();  // players: ships and options at a stage start
    void KeepShipLives();   // players: each ship's life kept for the next stage, ship pointers cleared
    void ClearPlayerShip(HN_OBJECT* object);  // players: the first player's ship becomes none
    void PurgeFromPlayer(HN_OBJECT* object);  // players: removed from its player's character lists
    void DeletePlayers();
    void UpdateScrolls();  // scroll controllers
    void CreateScroll(KT_STAGE_PRIO& layer, int32_t startFrame);
    void DeleteScroll(KT_STAGE_PRIO& layer);
    float LayerScrollX(const KT_STAGE_PRIO& layer) const;  // the layer's scroll movement of this step
    float LayerScrollY(const KT_STAGE_PRIO& layer) const;
    bool FreeScrollMapSize(int32_t& width, int32_t& height) const;  // main layer's map in pixels
    void StepBarrages();                                            // barrage emitters
    void RemoveBarrages(HN_OBJECT* owner);
    void DeleteBarrages();
    void Collide();      // collision
    void RunTimeline();  // timeline
    void SpawnQueued();  // timeline: queued spawns and formations
    void ClearSpawnQueues();
    void LeaveFormations(HN_OBJECT* object);
    void StepPhysics();  // physics

    // The players as the character update sees them; null: no players.
    HN_PLAYER_VIEW* PlayerView = nullptr;
    HN_OBJECT* FirstShip() const { return PlayerView ? PlayerView->FirstShip() : nullptr; }

    // ---- Fields ----
    std::array<int32_t, WORK_COUNT> Work{};
    std::array<int32_t, WORK_COUNT> GlobalFlag{};
    std::array<int32_t, WORK_COUNT> GlobalFlagBackup{};

    uint8_t FirstStep = 0, Frozen = 0, DrawEnabled = 1, TimeStop = 0, TestRun = 0, Paused = 0,
            GameOverActive = 0, GameAborted = 0, NewRecord = 0;

    int32_t NewRank = 0, GameOverState = 0, GameOverTimer = 0, PauseStep = 0, LoadTotal = 0;
    uint8_t ShopFreeze = 0;
    uint8_t FlashRequest = 0;
    const KT_OBJECT* FlashObject = nullptr;
    HN_OBJECT* GaugeObject = nullptr;

    int32_t FrameCount = 0;
    int32_t Mode = MODE_BOOT, SubState = 0;
    int32_t RecordedPlayerType = 0, PlayerType = 0;
    uint8_t PlayerChange = 0;
    int32_t StageIndex = 0, StagesPlayed = 0, NextStage = -1;
    int32_t SerialCounter = 1;
    int32_t QuickCount = 0;

    float ScrollOffsetX = 0, ScrollOffsetY = 0;
    HN_RECT FieldRect;
    int32_t ShakeX = 0, ShakeY = 0;  // hundredths of a pixel
    HN_FADE FieldFade, FrontFade;

    KT_PROJECT* Project = nullptr;
    KT_STAGE* Stage = nullptr;
    KT_STAGE_PRIO* MainLayer = nullptr;

    int32_t TestTargetGuid = 0;
    KT_MNG* TestRecord = nullptr;
    std::unique_ptr<KT_STAGE_PLACE> TestSpawn;
    std::array<int32_t, 2> TestSerial{};
    int32_t TestStartFrame = 0;
    HN_BARRAGE* TestBarrage = nullptr;
    int32_t TestTimer = 0;
    int32_t Mute = 0;

    int32_t JumpTo = -1;
    int64_t JumpPending = 0;

    uint32_t Hold = 0, Pressed = 0, PrevHold = 0;
    std::array<int32_t, 2> Analog{};

    KT_MNG* SystemFont = nullptr;
    HN_LAYOUT* Layout = nullptr;
    KT_MNG* Music = nullptr;

    KT_ARRAY<KT_SOUND*> Sounds;
    KT_ARRAY<HN_LAYOUT*> Layouts;
    KT_ARRAY<HN_OBJECT*> Objects;
    KT_ARRAY<HN_SCROLL*> Scrolls;
    KT_ARRAY<HN_PLAYER*> Players;
    KT_ARRAY<HN_BARRAGE*> Barrages;
    KT_ARRAY<HN_OBJECT*> KillList;
    KT_ARRAY<HN_OBJECT*> Attackers, Defenders;
    KT_ARRAY<HN_OBJECT*> BgHitObjects;
    KT_ARRAY<HN_SCROLL*> HitMaps;
    KT_ARRAY<HN_SPAWN*> SpawnQueue, FormationQueue;

    // Draw lists: entries are characters (first word 0) or stage layers (first word non-zero).
    std::vector<void*> FieldList, FastList, FrontBackList, FrontList;

    uint8_t Playback = 0, Recording = 0, DemoPlayback = 0;
    HN_REPLAY* Replay = nullptr;
    HN_SCORE* Score = nullptr;
    int32_t ReplayNo = 0, DemoTimer = 0, DemoNo = 0;
    std::unique_ptr<HN_PHYSICS> PhysicsWorld;

    // The play rectangle and play-field size the runtime reads (set at start and by stage starts).
    HN_RECT PlayRect;

    KT_DEVICE& Device() const { return *device_; }

private:
    // Steps of Tick.
    bool TickPause();
    void TickInput();
    void TickKillList();
    void TickFreeScroll();
    void TickObjects(int32_t& loadTotal, int32_t& quickCount, bool& timeStopped);
    void PlaceInLayers(HN_OBJECT* object);
    void TickFlash();
    void TickPauseRequest();
    void TickReplaySpeed();
    // Releases the roots (those still live) and their children, recursively, in one linear pass.
    // `stepLists` false skips the collision and draw lists (the kill-list step, which empties them next).
    void FreeBatch(HN_OBJECT* const* roots, int32_t count, bool stepLists = true);

    KT_DEVICE* device_;
    HN_POOL pool0_;
    HN_POOL pool1_;
    // Serial number -> live character (lookups only; never iterated, so it cannot reorder game state).
    std::unordered_map<int32_t, HN_OBJECT*> bySerial_;
    bool releasing_ = false;
};
