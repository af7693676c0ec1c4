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
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "data/kt_array.h"
#include "runtime/object/hn_joint_budget.h"
#include "runtime/object/hn_object.h"
#include "runtime/object/hn_pool.h"
#include "runtime/sound/hn_sound_control.h"

class KT_DEVICE;
class KT_PROJECT;
class KT_STAGE;
class KT_OBJECT;
class KT_SCRIPT;
class KT_SOUND;
class KT_MUSIC;
class KT_FONT;
class KT_LAYOUT;
class KT_LAYOUT_RANKING;
class KT_MNG;
class KT_DANMAK;
struct KT_STAGE_PRIO;
struct KT_STAGE_PLACE;
struct KT_PLAYER_POW;
struct HN_HUD_PLAYER;
class HN_LAYOUT;
class HN_SCROLL;
class HN_PLAYER;
class HN_BARRAGE;
class HN_SPAWN;
class HN_REPLAY;
class HN_SCORE;
class HN_CONFIG_HOST;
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

// What the character update asks of the script interpreter (the interpreter implements it; tests fake it).
class HN_SCRIPT_HOST {
public:
    virtual ~HN_SCRIPT_HOST() = default;
    // Runs the character's script for one step; true when the script ended the character's update.
    virtual bool Run(HN_OBJECT& object) = 0;
    // Starts or restarts task `task` of the character's script (keepPosition: resume where the task
    // stood). Collisions start the hit tasks through it; without an interpreter nothing happens.
    virtual void StartTask(HN_OBJECT& object, int32_t task, bool keepPosition) {
        (void)object;
        (void)task;
        (void)keepPosition;
    }
};

// The script interpreter the world owns and points ScriptHost at (defined with the interpreter, so the world
// knows it only through the host interface).
std::unique_ptr<HN_SCRIPT_HOST> HnMakeScriptInterpreter();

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

    // ---- Game modes ----
    // RunModes runs at most this many handlers in one step (a project whose modes keep changing without
    // finishing cannot stall the frame).
    static constexpr int32_t MAX_MODE_RUNS = 64;
    // The handlers: true when the step's mode work is done, false when the mode or sub-state changed and
    // the handler of the now current mode runs again in the same step.
    bool ModeBoot();
    bool ModeTitle();
    bool ModeRanking();
    bool ModeNameEntry();
    bool ModeSelect();
    bool ModeOpening();
    bool ModeGame();
    bool ModeEnding();
    bool ModeTest();
    // Loads the next demo file that loads (at most 100 tries from DemoNo) and starts its playback; false
    // when none loads (nothing else changes then).
    bool StartDemo();
    // Seeds the project's three generators for a new game from TickSource.
    void SeedNewGame();
    // Enters the test-run mode for TestRecord (a character template, a group, a stage or a bullet
    // pattern); false (mode unchanged) for any other record or none.
    bool BeginTestRun();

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

    // ---- Recorder, first player and score table (saves/hn_world_replay.cpp, player/hn_world_players.cpp,
    // saves/hn_world_score.cpp) ----
    // Replay recorder: this step's mask (during playback the recorded one); writes Analog.
    uint32_t SampleReplay(uint32_t hold, int32_t analogX, int32_t analogY);
    bool ReplayPlaying() const;  // the recorder plays back
    // Players: the first player's hold, pressed, released and previous masks from this step's mask.
    void PassInputToFirstPlayer(uint32_t mask);
    // Score table: defaults, then score.bin with the saved settings (runtime start).
    void ScoreSetDefaults();
    void ScoreLoad();
    // ---- Sound control (hn_world_sound.cpp) ----
    // Once per game step: advances the current music's fade and every effect fade of Sounds and applies
    // the volumes; an effect faded out to 0 stops.
    void UpdateBgmFade();
    void PauseMusic();   // the current music paused when it plays (under its stream lock)
    void ResumeMusic();  // the current music resumed when it was paused
    // Mode 0 with a music record: the current music is closed and `music` starts from its beginning
    // (looping when loop is 1) with a fade-in over fadeFrames steps (one step when below 1); when its file
    // cannot be opened (or it is not a music record) nothing is current. Mode 0 with null: the music
    // stops. Mode 1: the current music fades out over fadeFrames steps and keeps playing silently. The
    // one-argument form is the stage start's: no fade, looping; null stops.
    void PlayBgm(KT_MNG* music, int32_t mode = 0, int32_t fadeFrames = 0, int32_t loop = 1);
    void StopAllSounds();  // every loaded effect of Sounds stopped at once
    // PlaySe (hn_sound_control.h) on a sound-effect record with this world's device settings; another
    // kind of record does nothing. The one-argument form plays once without a fade.
    void PlaySe(KT_MNG* sound, int32_t mode = 0, int32_t fadeFrames = 0, int32_t loop = 0);
    // Re-applies the current music's volume (record VOLUME × fade level with the device's settings), e.g.
    // after the music volume setting changed.
    void ApplyMusicVolume();
    // Fades the current music's volume factor to percent / 100 over `frames` steps per full range
    // (frames below 1 count as 1). Nothing without a current music.
    void FadeMusicVolume(int32_t frames, int32_t percent);
    bool MusicFading() const;  // the current music exists and its volume fade runs
    void GameOver();           // game modes: the game-over sequence
    void RunModes();           // game modes
    // Sound control: the current music exists and has played to its end (or was stopped). It depends on
    // the audio output (no device: no current music) and its thread timing, so it is not replay-safe.
    bool MusicFinished() const;
    void UpdateLayouts();                        // HUD layouts (live input)
    HN_LAYOUT* CreateLayout(KT_LAYOUT* layout);  // HUD layouts; null until they exist
    void DeleteLayout(HN_LAYOUT* layout);
    // HUD layouts, name entry and ranking: the running layout enters name entry for the entry at
    // `newRank` (true when name entry is on); whether it still runs; the ranking cursor (-1: none); the
    // layout record's first RANKING part (null: none). Without a layout: false, false, -1, null.
    bool StartNameEntry(int32_t newRank);
    bool NameEntryActive() const;
    int32_t RankCursor() const;
    const KT_LAYOUT_RANKING* FirstRankingPart() const;
    void UpdatePlayers();   // players
    void RespawnPlayers();  // players: ships and options at a stage start
    void KeepShipLives();   // players: each ship's life kept for the next stage, ship pointers cleared
    void ClearPlayerShip(HN_OBJECT* object);  // players: the first player's ship becomes none
    // Players: each character of `freed` (sorted by address) leaves every player's ship, option slots and
    // shot lists, in one pass over the lists.
    void PurgeFromPlayers(std::span<HN_OBJECT* const> freed);
    void DeletePlayers();
    // Players: a new player of entry `type` of the project's player list (an entry that does not resolve
    // adds none).
    void AddPlayer(int32_t type);
    // Players: the first player is rebuilt from `record` (a KT_PLAYER), keeping its score, lives, bombs,
    // money and continues (a new game's values without a first player).
    void ChangeFirstPlayer(KT_MNG* record);
    bool FirstPlayerScore(int32_t& score) const;  // players: false without a first player
    // Players, as the HUD shows them: the first player's values (false, and `out` untouched, without a
    // first player).
    bool FirstPlayerHud(HN_HUD_PLAYER& out) const;
    // Players: whether using a power-up panel entry now would change anything for the first player
    // (false without a first player).
    bool FirstPlayerCanUseItem(const KT_PLAYER_POW& entry) const;
    int32_t PlayerContinues(int32_t index) const;  // players: continues left (0 for a bad index)
    uint32_t PlayerPressed(int32_t index) const;   // players: the player's pressed mask of this step
    // Players: a continue is taken: continues - 1 (when above 0), score + 1, lives and bombs back to the
    // project's initial values.
    void TakeContinue(int32_t index);
    void UpdateScrolls();  // scroll controllers
    void CreateScroll(KT_STAGE_PRIO& layer, int32_t startFrame);
    void DeleteScroll(KT_STAGE_PRIO& layer);
    float LayerScrollX(const KT_STAGE_PRIO& layer) const;  // the layer's scroll movement of this step
    float LayerScrollY(const KT_STAGE_PRIO& layer) const;
    bool FreeScrollMapSize(int32_t& width, int32_t& height) const;  // main layer's map in pixels
    void StepBarrages();                                            // barrage emitters
    // Barrage emitters: a new emitter of `pattern` shooting `bullet` (none: no bullets) from `owner`,
    // appended to Barrages; the owner's barrage count + 1. Null without an owner or a pattern. The caller
    // then sets the offset, fire-off-screen flag, bullet parameters and fire sound.
    HN_BARRAGE* AddBarrage(const KT_DANMAK* pattern, const KT_OBJECT* bullet, HN_OBJECT* owner);
    // The emitter numbered `id` (HN_BARRAGE::Id), or null when it is gone (0 gives null).
    HN_BARRAGE* FindBarrage(int32_t id) const;
    // Deletes every emitter of `owner` (nothing for null), keeping the order of the rest.
    void RemoveBarrages(HN_OBJECT* owner);
    // The same for every owner in `freed` (sorted by address), in one pass over the emitters.
    void RemoveBarragesOf(std::span<HN_OBJECT* const> freed);
    void DeleteBarrages();  // every emitter deleted (stage end, FreeAll)
    void Collide();         // collision
    // Collision responses (hn_collision*.cpp). OnHit: attacker `a` hit defender `d` (item pickup, damage,
    // destruction, score). OnBgHit: character `c` touched a solid sub-cell of controller `m`'s map.
    // OnFormationMemberGone: `d`, destroyed by `a`, leaves its formations (the last one pays the bonus).
    void OnHit(HN_OBJECT& a, HN_OBJECT& d);
    void OnBgHit(HN_SCROLL& m, HN_OBJECT& c);
    void OnFormationMemberGone(HN_OBJECT& a, HN_OBJECT& d);
    void RunTimeline();  // timeline
    void SpawnQueued();  // timeline: queued spawns and formations
    void ClearSpawnQueues();
    void LeaveFormations(HN_OBJECT* object);
    void StepPhysics();  // physics

    // The players as the character update sees them; null: no players.
    HN_PLAYER_VIEW* PlayerView = nullptr;
    // The players' own view (hn_player_view.h): made with the first player; PlayerView points at it
    // while the world has players (unless a test put its own view there).
    std::unique_ptr<HN_PLAYER_VIEW> OwnPlayerView;
    HN_OBJECT* FirstShip() const { return PlayerView ? PlayerView->FirstShip() : nullptr; }
    // The script interpreter; null: no script runs. Points at ScriptInterpreter from construction.
    HN_SCRIPT_HOST* ScriptHost = nullptr;
    std::unique_ptr<HN_SCRIPT_HOST> ScriptInterpreter;
    // The language and window-mode side of the configuration command (borrowed; the game window sets it
    // and clears it before it goes). Null: only the settings change.
    HN_CONFIG_HOST* ConfigHost = nullptr;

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
    int32_t BarrageCounter = 0;  // the number of the last barrage emitter made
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
    KT_MNG* Music = nullptr;  // the current music (a KT_MUSIC with a KT_BGM), null when none
    HN_SOUND_CONTROL SoundControl;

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
    std::unique_ptr<HN_REPLAY> Replay;  // created with the world, never null while it lives
    std::unique_ptr<HN_SCORE> Score;    // created with the world (header = this world)
    int32_t ReplayNo = 0, DemoTimer = 0, DemoNo = 0;
    // GlobalFlagBackup holds the player's flags while a demo or replay plays back. Kept on the world (one
    // per run) rather than program-wide, so two worlds in one process never share it.
    uint8_t GlobalFlagSaved = 0;
    // The player's own flags: the backup while a demo or replay plays with the recorded game's flags,
    // GlobalFlag otherwise. What score.bin keeps.
    const std::array<int32_t, WORK_COUNT>& PlayerFlags() const {
        return GlobalFlagSaved != 0 ? GlobalFlagBackup : GlobalFlag;
    }
    // The millisecond clock read only to seed a new game (never otherwise game state). Empty: the
    // platform's tick count (plat::TickCount); tests fix it.
    std::function<uint32_t()> TickSource;
    std::unique_ptr<HN_PHYSICS> PhysicsWorld;
    // Trail history of every homing joint chain alive in this world. Declared before the pools, so it
    // outlives the characters that hold chains.
    HN_JOINT_BUDGET JointHistory;

    // The play rectangle and play-field size the runtime reads (set at start and by stage starts).
    HN_RECT PlayRect;

    KT_DEVICE& Device() const { return *device_; }

private:
    // Game-mode helpers. Button tests use the device's trigger mask of the step and consume the bits
    // they act on; the stage's buttons are on unless the running stage has BUTTON ('Disable buttons').
    bool TakeTrigger(uint32_t bits);
    bool StageButtonsOn() const;
    bool StageTimeOver() const;                      // no stage, or FrameCount past TOTALTIME
    bool StartScreen(KT_STAGE* stage);               // starts it (sub-state 1) or, without one, sub-state 999
    bool LeaveTo(int32_t mode, bool resetCounters);  // ends the stage, mode with sub-state 0
    bool RunSkippableScreen();
    bool RunModeHandler();
    void ApplyJump();
    void BackUpPlayerFlags();
    void RestorePlayerFlags();
    void StopPlayback();
    void BeginRecordedGame();
    void EndGame();
    bool StartGameStage();
    void StartOverBgm();
    void EndGameOver();
    bool RunSpawnTest(int32_t base);
    bool RunPatternTest();

    // Steps of Tick.
    bool TickPause();
    void TickInput();
    void TickKillList();
    void TickFreeScroll();
    void TickObjects(int64_t& loadTotal, int32_t& quickCount, bool& timeStopped);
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
