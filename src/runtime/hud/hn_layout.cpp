// The HUD layout instance: building its run-time parts from the record, the per-step update and the
// per-frame drawing, and the name-entry start the game modes ask for.
#include "runtime/hud/hn_layout.h"

#include "project/kt_font.h"
#include "project/kt_layout.h"
#include "runtime/hud/hn_layout_parts.h"

// The world is held by address, so it has to outlive the layout; the record pointer may be null,
// and every method then does nothing or returns null.
HN_LAYOUT::HN_LAYOUT(HN_WORLD& world, KT_LAYOUT* record) : World(&world), Record(record) {}

HN_LAYOUT::~HN_LAYOUT() = default;

void HN_LAYOUT::BuildParts() {
    if (Record == nullptr) return;
    // Set before the loop, so a record without any MAIN part still leaves the full 640 x 480 play
    // rectangle.
    PlayRect = HN_RECT{0, 0, 640, 480};
    for (const auto& recordPart : Record->Parts) {
        if (!recordPart) continue;
        const int32_t index = recordPart->INDEX;
        // Out-of-range indices are dropped before a part is made, so the switch's default only
        // ever sees in-range kinds other than MAIN, SPRITE and GAUGE.
        if (index < KT_LAYOUT_PARTS::TEXT || index > KT_LAYOUT_PARTS::SHOPITEM) continue;
        std::unique_ptr<HN_LAYOUT_PARTS> part;
        switch (index) {
            case KT_LAYOUT_PARTS::MAIN:
                PlayRect =
                    HN_RECT{recordPart->RECTX, recordPart->RECTY, recordPart->RECTW, recordPart->RECTH};
                // A MAIN part gets no state of its own; Draw sends it through HnDrawLayoutPart
                // like the other plain parts.
                part = std::make_unique<HN_LAYOUT_PARTS>(*this, *recordPart);
                break;
            case KT_LAYOUT_PARTS::SPRITE:
                part = std::make_unique<HN_LAYOUT_SPRITE>(*this, *recordPart);
                break;
            case KT_LAYOUT_PARTS::GAUGE:
                part = std::make_unique<HN_LAYOUT_GAUGE>(*this, *recordPart);
                break;
            default:
                part = std::make_unique<HN_LAYOUT_PARTS>(*this, *recordPart);
                break;
        }
        // Init runs before the part is stored, so a sprite or gauge part has its typed record
        // pointer before its first Update or Draw.
        part->Init();
        Parts.push_back(std::move(part));
    }
}

const HN_HUD_PLAYER* HN_LAYOUT::RefreshPlayer() {
    // Cleared on every call, so a source that fails leaves no values from an earlier step behind.
    player_ = HN_HUD_PLAYER{};
    hasPlayer_ = PlayerSource ? PlayerSource(player_) : World->FirstPlayerHud(player_);
    return hasPlayer_ ? &player_ : nullptr;
}

void HN_LAYOUT::Update() {
    // 1. Only an active layout with a record.
    if (!Active || Record == nullptr) return;
    // 2. A running name-entry timer ends the name entry when it runs out.
    if (NameTimer > 0) {
        // A timer of 0 (name input on) never counts down. With kNoInputSteps the name entry ends
        // on the 240th step, and that step skips the parts entirely.
        --NameTimer;
        if (NameTimer == 0) {
            NameEntry = false;
            return;
        }
    }
    // 3-4. Fresh player values, then each part.
    RankCursor = -1;
    // Refreshed before the parts, so gauge parts read this step's player through FirstPlayer.
    RefreshPlayer();
    for (const auto& part : Parts) {
        switch (part->Kind) {
            case KT_LAYOUT_PARTS::SPRITE:
            case KT_LAYOUT_PARTS::GAUGE:
                part->Update();
                break;
            case KT_LAYOUT_PARTS::RANKING:
                // Kind comes from the record's INDEX, so the class check keeps the downcast off a
                // record of another class.
                if (part->Record->ClassIndex() == KT_LAYOUT_PARTS::RANKING)
                    UpdateRanking(static_cast<KT_LAYOUT_RANKING&>(*part->Record));
                break;
            default:
                break;
        }
    }
}

void HN_LAYOUT::Draw(KT_DEVICE& device) {
    if (!Visible || Record == nullptr) return;
    // Draw reads the player again, so a frame drawn without an update in between still shows
    // current values.
    const HN_HUD_PLAYER* player = RefreshPlayer();
    // From the last part to the first, so that the first part of the record ends up on top.
    for (auto it = Parts.rbegin(); it != Parts.rend(); ++it) {
        HN_LAYOUT_PARTS& part = **it;
        switch (part.Kind) {
            case KT_LAYOUT_PARTS::SPRITE:
            case KT_LAYOUT_PARTS::GAUGE:
                part.Draw(device);
                break;
            case KT_LAYOUT_PARTS::RANKING:
                if (part.Record->ClassIndex() == KT_LAYOUT_PARTS::RANKING)
                    DrawRanking(device, static_cast<const KT_LAYOUT_RANKING&>(*part.Record));
                break;
            case KT_LAYOUT_PARTS::WEAPON:
                if (part.Record->ClassIndex() == KT_LAYOUT_PARTS::WEAPON)
                    DrawWeapons(device, static_cast<const KT_LAYOUT_WEAPON&>(*part.Record), player);
                break;
            default:
                HnDrawLayoutPart(device, *this, *part.Record, player);
                break;
        }
    }
}

bool HN_LAYOUT::StartNameEntry(int32_t newRank, bool nameInput) {
    NameEntry = true;
    NameColumn = 0;
    // With name input the timer stays 0 and Update never ends the entry by itself.
    NameTimer = nameInput ? 0 : kNoInputSteps;
    if (Record != nullptr)
        for (const auto& part : Record->Parts) {
            if (!part || part->ClassIndex() != KT_LAYOUT_PARTS::RANKING) continue;
            auto& ranking = static_cast<KT_LAYOUT_RANKING&>(*part);
            // Each ranking part decides on its own: a later part that cannot hold newRank turns
            // the entry off even after an earlier one accepted it, and RankCursor keeps the
            // earlier value. For example newRank 23 with 10 rows gives Row 3 and PageStart 20;
            // PageRows is at least 1, so the modulo never divides by zero.
            if (newRank >= 0 && newRank < AllEntries(ranking)) {
                const int32_t rows = PageRows(ranking);
                ranking.Row = newRank % rows;
                ranking.PageStart = newRank - ranking.Row;
                RankCursor = newRank;
            } else {
                NameEntry = false;
            }
        }
    return NameEntry;
}

KT_LAYOUT_RANKING* HN_LAYOUT::FirstRankingPart() const {
    if (Record == nullptr) return nullptr;
    for (const auto& part : Record->Parts)
        if (part && part->ClassIndex() == KT_LAYOUT_PARTS::RANKING)
            return static_cast<KT_LAYOUT_RANKING*>(part.get());
    return nullptr;
}

const KT_FONT* HN_LAYOUT::PartFont(const KT_REF& fontRef) const {
    if (const KT_FONT* own = fontRef.As<KT_FONT>()) return own;
    KT_MNG* system = World->SystemFont;
    // A system font that is not of font kind yields null, and HnDrawLayoutText then draws nothing.
    return system != nullptr && system->ClassKind() == KT_KIND_FONT ? static_cast<const KT_FONT*>(system)
                                                                    : nullptr;
}

bool HN_LAYOUT::PanelEntryUsable(const KT_PLAYER_POW& entry) const {
    // As with PlayerSource, a non-empty CanUseItem replaces the world's answer.
    return CanUseItem ? CanUseItem(entry) : World->FirstPlayerCanUseItem(entry);
}
