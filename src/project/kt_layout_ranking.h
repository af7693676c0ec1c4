// The ranking table part of a layout (INDEX 8): the table font, the name-entry sounds and cursor, the rows
// shown, and six columns (rank, score, name, stage, type, replay). Stored data older than VERSION 2 is
// replaced by the defaults.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "project/kt_layout_parts.h"

struct KT_RANKING_COLUMN {
    bool ENABLE = true;
    int32_t POSX = 0, POSY = 0;
    std::string FORMAT;
    uint32_t COLOR = 0xFFFFFFFFu;
    bool operator==(const KT_RANKING_COLUMN&) const = default;
};

class KT_LAYOUT_RANKING : public KT_LAYOUT_PARTS {
public:
    static constexpr int32_t VERSION = 2;
    enum : int32_t { COL_RANK, COL_SCORE, COL_NAME, COL_STAGE, COL_TYPE, COL_REPLAY, COLUMN_COUNT };
    // The child node name of each column.
    static const char* ColumnName(int32_t column);

    // The defaults, NODEFAULT false.
    KT_LAYOUT_RANKING();
    // Resolves the five references; the font and the cursor character are used records.
    void Link(KT_LAYOUT& layout) override;
    // The defaults (NODEFAULT unchanged).
    void Reset() override;
    bool CopyFrom(const KT_LAYOUT_PARTS& other) override;
    // The base keys, the own keys, the six column children; without VERSION 2 or more everything but the
    // base keys is replaced by the defaults.
    void Read(KT_NODE& node) override;
    // VERSION 2, then the base and own keys and the column children.
    void Write(KT_NODE& node) const override;

    KT_REF FONTGUID, CURSORGUID, OKGUID, CANCELGUID, CSRCHRGUID;
    int32_t CSRCHRNO = 1;
    uint32_t CSRCOLOR = 0x80FFFFFFu;
    int32_t DISPNUM = 10;    // rows per page
    int32_t ALLNUM = 100;    // entries in all
    int32_t LINESPACE = 30;  // row height in pixels
    int32_t NAMESIZE = 8;    // name length
    bool NODEFAULT = false;
    std::array<KT_RANKING_COLUMN, COLUMN_COUNT> Columns;

    // The browsing position of the run (highlighted row on the page, entry number of the page's first
    // row). Kept with the part from one visit of the ranking screen to the next; never stored, read,
    // reset or copied.
    int32_t Row = 0;
    int32_t PageStart = 0;
};
