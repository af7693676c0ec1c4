// The world's call sites into the players: making and deleting them, handing them the step's input,
// their per-step update, the ship's respawn and release, and what the game modes ask of them.
#include <memory>

#include "platform/system/sleep.h"
#include "project/kt_player.h"
#include "project/kt_project.h"
#include "runtime/player/hn_hud_player.h"
#include "runtime/player/hn_player.h"
#include "runtime/player/hn_player_view.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {
// The record's objects are gathered and made ready before a player is built from it.
void PrepareRecord(KT_PLAYER& record) {
    // AddPlayer and ChangeFirstPlayer both run this just before HN_PLAYER::Create, so each new
    // player is built from a record whose objects have been collected and loaded.
    record.CollectObjects();
    record.LoadNow();
}

// Live characters keep no pointer to a player that is being deleted.
void DetachCharacters(HN_WORLD& world, const HN_PLAYER* player) {
    // A full pass over every world object for each deleted player. It has to run before
    // HN_PLAYER::Delete so that no character's pPlayer still names the deleted player.
    for (HN_OBJECT* o : world.Objects)
        if (o != nullptr && o->pPlayer == player) o->pPlayer = nullptr;
}

// Bounds-checked slot read. A negative or too-large index, like an empty array, gives null, and
// every caller below treats null as no player.
HN_PLAYER* PlayerAt(const KT_ARRAY<HN_PLAYER*>& players, int32_t index) {
    return index >= 0 && index < players.Count ? players[index] : nullptr;
}
}  // namespace

// Each non-null player updates once, in array order, so player 0 always goes first.
void HN_WORLD::UpdatePlayers() {
    // Indexed: a player's update never adds or removes players.
    for (int32_t i = 0; i < Players.Count; ++i)
        if (Players[i] != nullptr) Players[i]->Update();
}

void HN_WORLD::RespawnPlayers() {
    for (int32_t i = 0; i < Players.Count; ++i)
        if (Players[i] != nullptr) Players[i]->Respawn();
}

void HN_WORLD::KeepShipLives() {
    for (int32_t i = 0; i < Players.Count; ++i)
        if (Players[i] != nullptr) Players[i]->KeepShipLife();
}

void HN_WORLD::ClearPlayerShip(HN_OBJECT* object) {
    // Every player, not only the first: no player may keep a released ship.
    if (object == nullptr) return;
    for (int32_t i = 0; i < Players.Count; ++i)
        if (Players[i] != nullptr && Players[i]->Ship == object) Players[i]->Ship = nullptr;
}

void HN_WORLD::PurgeFromPlayers(std::span<HN_OBJECT* const> freed) {
    // Searched in every player rather than through the characters' own player pointers, so a character
    // whose player is gone is harmless.
    for (int32_t i = 0; i < Players.Count; ++i)
        if (Players[i] != nullptr) Players[i]->Purge(freed);
}

// Each slot is handled in this order: its characters are detached, the slot is nulled, then the
// player is deleted, so neither Players nor any pPlayer refers to it afterwards.
void HN_WORLD::DeletePlayers() {
    for (int32_t i = 0; i < Players.Count; ++i) {
        HN_PLAYER* p = Players[i];
        if (p == nullptr) continue;
        DetachCharacters(*this, p);
        Players[i] = nullptr;
        HN_PLAYER::Delete(p);
    }
    Players.Reset();
    // The view is dropped only when it is the world's own one; a PlayerView installed from
    // elsewhere stays in place.
    if (OwnPlayerView && PlayerView == OwnPlayerView.get()) PlayerView = nullptr;
}

// Input reaches player 0 only; with no players the mask is dropped.
void HN_WORLD::PassInputToFirstPlayer(uint32_t mask) {
    if (HN_PLAYER* p = PlayerAt(Players, 0); p != nullptr) p->TakeInput(mask);
}

namespace {
void ShowPlayers(HN_WORLD& world) {
    // The world's own view is made once and installed only when no other view is set, so repeated
    // calls reuse the same object and an outside view takes precedence.
    if (!world.OwnPlayerView) world.OwnPlayerView = std::make_unique<HN_PLAYERS_VIEW>(world);
    if (world.PlayerView == nullptr) world.PlayerView = world.OwnPlayerView.get();
}
}  // namespace

// A missing project, an out-of-range type or a slot that is not a player record adds nothing.
// Lives, bombs and continues start from project PARAM 0, 1 and 2, and score and money start at 0.
void HN_WORLD::AddPlayer(int32_t type) {
    if (Project == nullptr) return;
    const KT_PROJECT& project = *Project;
    if (type < 0 || static_cast<size_t>(type) >= project.Players.size()) return;
    auto* record = static_cast<KT_PLAYER*>(project.Players[static_cast<size_t>(type)].Get(KT_KIND_PLAYER));
    if (record == nullptr) return;
    PrepareRecord(*record);
    HN_PLAYER* p = HN_PLAYER::Create(*this, record);
    p->Lives = project.PARAM[0];
    p->Bombs = project.PARAM[1];
    p->Continues = project.PARAM[2];
    p->Score = 0;
    p->Money = 0;
    // New players go to the end, so the first one added stays at index 0, the player that input
    // and the HUD use.
    Players.Push(p);
    ShowPlayers(*this);
}

// Slot 0 is replaced by a player built from mng, carrying over score, lives, bombs, money and
// continues. With no old player these start at PARAM 0 to 2, and score and money start at 0.
void HN_WORLD::ChangeFirstPlayer(KT_MNG* mng) {
    if (mng == nullptr || mng->ClassKind() != KT_KIND_PLAYER || Project == nullptr) return;
    auto* record = static_cast<KT_PLAYER*>(mng);
    int32_t score = 0, money = 0;
    int32_t lives = Project->PARAM[0], bombs = Project->PARAM[1], continues = Project->PARAM[2];
    if (HN_PLAYER* old = PlayerAt(Players, 0); old != nullptr) {
        score = old->Score;
        lives = old->Lives;
        bombs = old->Bombs;
        money = old->Money;
        continues = old->Continues;
        DetachCharacters(*this, old);
        Players[0] = nullptr;
        HN_PLAYER::Delete(old);
    }
    PrepareRecord(*record);
    HN_PLAYER* p = HN_PLAYER::Create(*this, record);
    p->Score = score;
    p->Lives = lives;
    p->Bombs = bombs;
    p->Money = money;
    p->Continues = continues;
    // With an empty array the push also lands at index 0.
    if (Players.Count > 0)
        Players[0] = p;
    else
        Players.Push(p);
    ShowPlayers(*this);
}

bool HN_WORLD::FirstPlayerScore(int32_t& score) const {
    const HN_PLAYER* p = PlayerAt(Players, 0);
    if (p == nullptr) return false;
    score = p->Score;
    return true;
}

// An out-of-range index reads as 0 continues.
int32_t HN_WORLD::PlayerContinues(int32_t index) const {
    const HN_PLAYER* p = PlayerAt(Players, index);
    return p != nullptr ? p->Continues : 0;
}

// An out-of-range index reads as no buttons pressed.
uint32_t HN_WORLD::PlayerPressed(int32_t index) const {
    const HN_PLAYER* p = PlayerAt(Players, index);
    return p != nullptr ? p->Pressed : 0;
}

// Uses one continue without going below 0, adds 1 to the score (saturating) and refills lives and
// bombs from PARAM 0 and 1. A player already at 0 continues is still refilled.
void HN_WORLD::TakeContinue(int32_t index) {
    HN_PLAYER* p = PlayerAt(Players, index);
    if (p == nullptr || Project == nullptr) return;
    if (p->Continues > 0) --p->Continues;
    p->Score = AddSaturated(p->Score, 1);
    p->Lives = Project->PARAM[0];
    p->Bombs = Project->PARAM[1];
}

// Copies the first player's shown state into out, and returns false with out untouched when there
// is none. Gauges and rows are copied only up to the smaller of the HUD's and the player's counts.
bool HN_WORLD::FirstPlayerHud(HN_HUD_PLAYER& out) const {
    const HN_PLAYER* p = PlayerAt(Players, 0);
    if (p == nullptr) return false;
    out.Score = p->Score;
    out.Lives = p->Lives;
    out.Bombs = p->Bombs;
    out.Combo = p->Combo;
    out.Record = p->Record;
    out.Ship = p->Ship;
    out.MaxLife = p->MaxLife;
    for (int32_t g = 0; g < HN_HUD_PLAYER::kGauges && g < HN_PLAYER::GAUGES; ++g)
        out.Gauge[static_cast<size_t>(g)] = p->Gauge[static_cast<size_t>(g)];
    out.PowCursor = p->PowCursor;
    for (int32_t r = 0; r < HN_HUD_PLAYER::kRows && r < HN_PLAYER::ROWS; ++r) {
        const HN_PLAYER_WEAPON& row = p->Weapons[static_cast<size_t>(r)];
        HN_HUD_WEAPON_ROW& shown = out.Weapons[static_cast<size_t>(r)];
        // Reset first, so entries past row.Count, or past a shorter List or Levels, show as not
        // skipped and at level 0.
        shown = HN_HUD_WEAPON_ROW{};
        shown.Count = row.Count;
        shown.Current = row.Current;
        for (int32_t i = 0; i < HN_HUD_WEAPON_ROW::kShown && i < row.Count; ++i) {
            const KT_PLAYER_WEAPON* w = i < row.List.Count ? row.List[i] : nullptr;
            shown.Skip[static_cast<size_t>(i)] = w != nullptr && w->SKIP;
            shown.Level[static_cast<size_t>(i)] = i < row.Levels.Count ? row.Levels[i] : 0;
        }
    }
    return true;
}

// False with no first player; otherwise it is that player's own CanUseItem answer.
bool HN_WORLD::FirstPlayerCanUseItem(const KT_PLAYER_POW& entry) const {
    const HN_PLAYER* p = PlayerAt(Players, 0);
    return p != nullptr && p->CanUseItem(entry);
}
