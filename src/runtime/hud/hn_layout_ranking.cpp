// The ranking part of a HUD layout: browsing the table page by page, editing the name of a new record,
// and drawing the table with its row bar and character cursor.
#include <algorithm>
#include <string>

#include "data/safe_format.h"
#include "project/kt_font.h"
#include "project/kt_layout.h"
#include "project/kt_project.h"
#include "project/kt_sprite.h"
#include "project/kt_stage.h"
#include "runtime/hud/hn_layout.h"
#include "runtime/hud/hn_layout_parts.h"

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint32_t kRowBarColor = 0x40FFFF00u;
constexpr uint32_t kRowBarBlink = 0x00FFFFFFu;
constexpr uint32_t kCursorColor = 0x40FF0000u;

// The last character the name editor offers: the font's ENDPTN + 31, kept within the blank..0xFF.
uint8_t LastNameChar(const KT_FONT& font) {
    const int64_t last = static_cast<int64_t>(font.ENDPTN) + 31;
    return static_cast<uint8_t>(std::clamp<int64_t>(last, kBlank, 0xFF));
}

// The column's text for one entry, before it is drawn.
std::string ColumnText(int32_t column, const KT_RANKING_COLUMN& c, int32_t k, const HN_SCORE_ENTRY& e,
                       int32_t nameSize) {
    constexpr size_t kMax = HN_LAYOUT::kMaxText;
    switch (column) {
        case KT_LAYOUT_RANKING::COL_RANK:
            return SafeFormat(c.FORMAT, {k + 1}, kMax);
        case KT_LAYOUT_RANKING::COL_SCORE:
            return SafeFormat(c.FORMAT, {e.SCORE}, kMax);
        case KT_LAYOUT_RANKING::COL_NAME: {
            const auto n = static_cast<size_t>(std::clamp(nameSize, 0, static_cast<int32_t>(e.NAME.size())));
            const std::string_view raw(e.NAME.data(), n);
            return HnFormatText(c.FORMAT, raw.substr(0, std::min(raw.find('\0'), n)), kMax);
        }
        case KT_LAYOUT_RANKING::COL_STAGE:
            return e.STAGE == -1 ? std::string("ALL") : SafeFormat(c.FORMAT, {e.STAGE}, kMax);
        case KT_LAYOUT_RANKING::COL_TYPE: {
            // FORMAT holds the character code of type 0 as a decimal number ("65": A, B, C...).
            const int64_t code = static_cast<int64_t>(HnParseDecimal(c.FORMAT)) + e.TYPE;
            const auto ch = static_cast<char>(static_cast<uint8_t>(code & 0xFF));
            return ch == 0 ? std::string() : std::string(1, ch);
        }
        case KT_LAYOUT_RANKING::COL_REPLAY:
            return e.REPLAY == -1 ? std::string("--") : SafeFormat(c.FORMAT, {e.REPLAY}, kMax);
        default:
            return {};
    }
}

}  // namespace

int32_t HN_LAYOUT::PageRows(const KT_LAYOUT_RANKING& part) {
    return std::clamp(part.DISPNUM, 1, HN_SCORE::ENTRIES);
}

int32_t HN_LAYOUT::AllEntries(const KT_LAYOUT_RANKING& part) {
    return std::clamp(part.ALLNUM, 0, HN_SCORE::ENTRIES);
}

int32_t HN_LAYOUT::NameSize(const KT_LAYOUT_RANKING& part) {
    return std::clamp(part.NAMESIZE, 1, kMaxNameSize);
}

int32_t HN_LAYOUT::RankingTable() const {
    // While a new record's name is entered, the table the record went into (its player type); otherwise
    // the first table.
    if (NameEntry && World->PlayerType >= 0 && World->PlayerType < HN_SCORE::TABLES) return World->PlayerType;
    return 0;
}

HN_SCORE_ENTRY* HN_LAYOUT::RankingEntry(int32_t index) const {
    if (!World->Score || index < 0 || index >= HN_SCORE::ENTRIES) return nullptr;
    return &World->Score->Entry(RankingTable(), index);
}

void HN_LAYOUT::UpdateRanking(KT_LAYOUT_RANKING& part) {
    // 1. Name entry.
    if (NameEntry) {
        RankCursor = part.PageStart + part.Row;
        if (World->Project != nullptr && World->Project->NAMEINPUT)
            UpdateNameEntry(part);
        else if ((Trigger & (kHnButtonDecide | kHnButtonCancel)) != 0)
            NameTimer = 1;  // the name entry ends in the next step
        return;
    }
    // 2. Browsing, unless the stage disables its buttons.
    if (World->Stage == nullptr || !World->Stage->BUTTON) {
        const int32_t rows = PageRows(part), all = AllEntries(part);
        const int32_t lastPage = std::max(0, all - rows);
        auto moved = [&] { World->PlaySe(part.CURSORGUID.Raw()); };
        if ((Repeat & kHnButtonLeft) != 0) {
            part.PageStart -= rows;
            if (part.PageStart < 0) part.PageStart = lastPage;
            moved();
        }
        if ((Repeat & kHnButtonRight) != 0) {
            part.PageStart += rows;
            if (part.PageStart > lastPage) part.PageStart = 0;
            moved();
        }
        if ((Repeat & kHnButtonUp) != 0) {
            part.Row -= 1;
            if (part.Row < 0) part.Row = rows - 1;
            moved();
        }
        if ((Repeat & kHnButtonDown) != 0) {
            part.Row += 1;
            if (part.Row > rows - 1) part.Row = 0;
            moved();
        }
    }
    RankCursor = part.PageStart + part.Row;
}

void HN_LAYOUT::UpdateNameEntry(KT_LAYOUT_RANKING& part) {
    const KT_FONT* font = PartFont(part.FONTGUID);
    if (font == nullptr) return;
    HN_SCORE_ENTRY* entry = RankingEntry(RankCursor);
    if (entry == nullptr) return;
    const int32_t size = NameSize(part);
    const uint8_t last = LastNameChar(*font);
    NameColumn = std::clamp(NameColumn, 0, size - 1);
    auto at = [&](int32_t c) -> char& { return entry->NAME[static_cast<size_t>(c)]; };
    // A character outside the offered range (the end of a shorter name, a damaged score file) edits as a
    // blank.
    auto current = [&](int32_t c) {
        const auto ch = static_cast<uint8_t>(at(c));
        return ch < kBlank || ch > last ? kBlank : ch;
    };
    if (NameTimer == 0) {
        if ((Repeat & kHnButtonLeft) != 0) {
            const uint8_t ch = current(NameColumn);
            uint8_t next = ch == kBlank ? last : static_cast<uint8_t>(ch - 1);
            if (next == '%') next = '$';
            at(NameColumn) = static_cast<char>(next);
            World->PlaySe(part.CURSORGUID.Raw());
        }
        if ((Repeat & kHnButtonRight) != 0) {
            const uint8_t ch = current(NameColumn);
            uint8_t next = ch == last ? kBlank : static_cast<uint8_t>(ch + 1);
            if (next == '%') next = '&';
            at(NameColumn) = static_cast<char>(next);
            World->PlaySe(part.CURSORGUID.Raw());
        }
        if ((Trigger & kHnButtonDecide) != 0) {
            ++NameColumn;
            if (NameColumn >= size) {
                NameTimer = kNameDoneSteps;  // the name is complete
                NameColumn = size - 1;
            } else if (current(NameColumn) == kBlank) {
                at(NameColumn) = static_cast<char>(current(NameColumn - 1));
            }
            World->PlaySe(part.OKGUID.Raw());
        }
    }
    if ((Trigger & kHnButtonCancel) != 0) {
        if (NameTimer > 0)
            NameTimer = 0;  // back to editing at the same position
        else
            NameColumn = std::max(0, NameColumn - 1);
        World->PlaySe(part.CANCELGUID.Raw());
    }
}

void HN_LAYOUT::DrawRanking(KT_DEVICE& device, const KT_LAYOUT_RANKING& part) {
    const KT_FONT* font = PartFont(part.FONTGUID);
    const KT_SPRITE* sprite = font != nullptr ? font->SPRITEGUID.As<KT_SPRITE>() : nullptr;
    if (sprite == nullptr) return;
    // The blank's glyph gives the row bar's height and the cursor's cell.
    float gw = 0, gh = 0, gx = 0;
    const int64_t blank = static_cast<int64_t>(font->STARTPTN) - 1;
    if (blank >= 0 && blank < static_cast<int64_t>(sprite->Patterns.size())) {
        const KT_SPRITE_PTN& g = sprite->Patterns[static_cast<size_t>(blank)];
        gw = g.RW;
        gh = g.RH;
        gx = g.CX;
    }
    const int32_t rows = PageRows(part), all = AllEntries(part), nameSize = NameSize(part);
    const auto fx = static_cast<float>(part.RECTX), fy = static_cast<float>(part.RECTY);
    const auto lineSpace = static_cast<float>(part.LINESPACE);
    // 1. The rows of the page.
    for (int32_t i = 0; i < rows; ++i) {
        const int64_t k = static_cast<int64_t>(part.PageStart) + i;
        if (k >= all) break;
        const HN_SCORE_ENTRY* entry = RankingEntry(static_cast<int32_t>(k));
        if (entry == nullptr) continue;
        const float y = fy + static_cast<float>(i) * lineSpace;
        for (int32_t column = 0; column < KT_LAYOUT_RANKING::COLUMN_COUNT; ++column) {
            const KT_RANKING_COLUMN& c = part.Columns[static_cast<size_t>(column)];
            if (!c.ENABLE) continue;
            HnDrawLayoutText(device, font, fx + static_cast<float>(c.POSX), y + static_cast<float>(c.POSY),
                             c.COLOR, 1, ColumnText(column, c, static_cast<int32_t>(k), *entry, nameSize));
        }
    }
    // 2. The row bar, blinking while a complete name waits.
    const float barTop = fy + static_cast<float>(part.Row) * lineSpace - 1.0f;
    HnDrawLayoutRect(device, fx, barTop, fx + static_cast<float>(part.RECTW), barTop + gh + 2.0f,
                     kRowBarColor, (NameTimer & 1) != 0 ? kRowBarBlink : 0u, 1);
    // 3. The character cursor while a name is edited.
    if (NameEntry && NameTimer == 0) {
        const KT_RANKING_COLUMN& name = part.Columns[KT_LAYOUT_RANKING::COL_NAME];
        const float left =
            fx + static_cast<float>(name.POSX) + static_cast<float>(NameColumn) * gw - gx - 1.0f;
        const float top =
            fy + static_cast<float>(name.POSY) + static_cast<float>(part.Row) * lineSpace - 1.0f;
        HnDrawLayoutRect(device, left, top, left + gw + 2.0f, top + gh + 2.0f, kCursorColor, 0, 1);
    }
}
