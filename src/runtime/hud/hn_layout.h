// A HUD layout at run time: made from a screen layout record when a stage starts, it places the play
// field on the game screen (its MAIN part gives the play rectangle the whole runtime uses), draws the
// HUD around it every frame and runs the two interactive pieces of the HUD: browsing the ranking table
// and entering a name for a new record.
//
// The world creates instances (HN_WORLD::CreateLayout), updates them once per game step with the live
// button masks and draws them in its front pass; the game modes switch the name entry on and read the
// ranking cursor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "project/kt_ref.h"
#include "runtime/player/hn_hud_player.h"
#include "runtime/saves/hn_score.h"
#include "runtime/world/hn_world.h"

class KT_DEVICE;
class KT_FONT;
class KT_LAYOUT;
class KT_LAYOUT_RANKING;
class KT_LAYOUT_WEAPON;
class KT_LAYOUT_PARTS;
class HN_LAYOUT_PARTS;

// Button bits the layout reads.
inline constexpr uint32_t kHnButtonDecide = 0x1u;
inline constexpr uint32_t kHnButtonCancel = 0x2u;
inline constexpr uint32_t kHnButtonUp = 0x1000u;
inline constexpr uint32_t kHnButtonDown = 0x2000u;
inline constexpr uint32_t kHnButtonLeft = 0x4000u;
inline constexpr uint32_t kHnButtonRight = 0x8000u;

class HN_LAYOUT {
public:
    // Steps the name entry stays complete (the row bar blinking) before it ends, and the steps a name
    // entry without name input lasts.
    static constexpr int32_t kNameDoneSteps = 90;
    static constexpr int32_t kNoInputSteps = 240;
    // The longest name the ranking entry holds, and the most ranking entries a part may show.
    static constexpr int32_t kMaxNameSize = 16;
    // Characters of one prepared HUD text.
    static constexpr size_t kMaxText = 1023;

    // Every field zero but active, visible, RankCursor -1; no parts (BuildParts makes them).
    HN_LAYOUT(HN_WORLD& world, KT_LAYOUT* record);
    ~HN_LAYOUT();
    HN_LAYOUT(const HN_LAYOUT&) = delete;
    HN_LAYOUT& operator=(const HN_LAYOUT&) = delete;

    // Without a record nothing. Otherwise the play rectangle becomes (0, 0, 640, 480), then one run-time
    // part per record part of INDEX 1..13, in record order; every MAIN part copies its rectangle into
    // PlayRect, so the last one wins. SCREEN parts and unknown indices get none.
    void BuildParts();
    // One game step: the name-entry timer, the ranking cursor, the sprites', gauges' and ranking parts'
    // steps. Nothing while inactive or without a record.
    void Update();
    // One displayed frame: the parts from the last to the first (the first ends up on top). Nothing
    // while invisible or without a record.
    void Draw(KT_DEVICE& device);

    // The ranking step of one RANKING part: name entry or browsing, then RankCursor.
    void UpdateRanking(KT_LAYOUT_RANKING& part);
    // One step of editing the name of entry RankCursor with part R's font and sounds.
    void UpdateNameEntry(KT_LAYOUT_RANKING& part);
    // The ranking table, the row bar and (while editing) the character cursor.
    void DrawRanking(KT_DEVICE& device, const KT_LAYOUT_RANKING& part);
    // The weapon icons of one WEAPON part for the first player.
    void DrawWeapons(KT_DEVICE& device, const KT_LAYOUT_WEAPON& part, const HN_HUD_PLAYER* player);

    // The name-entry start of the name-entry mode: name entry on at column 0 (timer 0, or
    // kNoInputSteps without name input); each RANKING part whose ALLNUM holds newRank shows the page
    // and row of that entry and RankCursor = newRank; a part that does not hold it switches the name
    // entry off. Returns whether the name entry is on.
    bool StartNameEntry(int32_t newRank, bool nameInput);
    // The record's first RANKING part, or null.
    KT_LAYOUT_RANKING* FirstRankingPart() const;
    // The font of a part: its own (FONTGUID) when it resolves to a font, else the world's system font.
    const KT_FONT* PartFont(const KT_REF& fontRef) const;
    // The score table the ranking shows and edits: while a new record's name is entered, the table of
    // the world's player type (the one the record went into), otherwise the first table.
    int32_t RankingTable() const;
    // The ranking entry `index` of that table (null outside the table).
    HN_SCORE_ENTRY* RankingEntry(int32_t index) const;
    // Whether using the power-up panel entry now would change anything for the first player.
    bool PanelEntryUsable(const KT_PLAYER_POW& entry) const;

    // Bounded paging values of a ranking part: rows per page (at least 1) and entries in all (0..100).
    static int32_t PageRows(const KT_LAYOUT_RANKING& part);
    static int32_t AllEntries(const KT_LAYOUT_RANKING& part);
    // The name length a ranking part edits and shows (1..16).
    static int32_t NameSize(const KT_LAYOUT_RANKING& part);

    bool Active = true;
    bool Visible = true;
    bool NameEntry = false;
    HN_RECT PlayRect;  // (0, 0, 640, 480) once built from a record; all 0 without one
    int32_t RankCursor = -1;
    int32_t NameColumn = 0;
    int32_t NameTimer = 0;
    uint32_t Hold = 0, Trigger = 0, Release = 0, Repeat = 0;  // the device's masks of this step
    HN_WORLD* World;
    KT_LAYOUT* Record;
    std::vector<std::unique_ptr<HN_LAYOUT_PARTS>> Parts;

    // Where the first player's HUD values and the panel's usability come from. Empty: the world
    // (HN_WORLD::FirstPlayerHud, HN_WORLD::FirstPlayerCanUseItem). Tests put a player of their own here.
    std::function<bool(HN_HUD_PLAYER&)> PlayerSource;
    std::function<bool(const KT_PLAYER_POW&)> CanUseItem;

    // The first player as the last update or draw saw it, or null when there was none.
    const HN_HUD_PLAYER* FirstPlayer() const { return hasPlayer_ ? &player_ : nullptr; }

private:
    // Reads the first player's HUD values from the world.
    const HN_HUD_PLAYER* RefreshPlayer();

    HN_HUD_PLAYER player_;
    bool hasPlayer_ = false;
};
