// The logic-sheet script record (kind 9): sixteen sheets, one per task of the script runner. A sheet is a
// grid of cells (SIZEX columns by SIZEY rows, cell y * SIZEX + x); each cell holds one command with its
// parameters, the direction in which the runner leaves it and how it waits. A sheet's gate names the cell
// where its task starts. The record reads both stored layouts (the older one with a gate-marker row and a
// margin column), links the cells' GUID parameters to records and copies sheets for inheritance.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "project/kt_mng.h"
#include "project/kt_ref.h"

// Command categories (GROUP) with GUID parameters or with a meaning for the reader.
enum KT_SCRIPT_GROUP : int32_t {
    KT_SCRIPT_EMPTY = 0,
    KT_SCRIPT_GATEMARK = 1,  // the older layout's gate marker (INDEX 0)
    KT_SCRIPT_CTRL = 3,
    KT_SCRIPT_MOVE = 4,
    KT_SCRIPT_ATTACK = 5,
    KT_SCRIPT_SOUND = 7,
};

// Commands (INDEX) whose parameters name records.
enum KT_SCRIPT_COMMAND : int32_t {
    KT_CTRL_MENU = 11,
    KT_CTRL_ITEM = 15,
    KT_CTRL_NEXT = 17,
    KT_MOVE_PATH = 6,
    KT_ATTACK_SHOT = 0,
    KT_ATTACK_BARRAGE = 1,
    KT_ATTACK_CHILD = 3,
    KT_ATTACK_FLASH = 4,
    KT_ATTACK_FORMATION = 5,
    KT_SOUND_SE = 0,
    KT_SOUND_BGM = 1,
};

// One cell.
struct KT_SCRIPT_LOGIC {
    static constexpr int32_t PARAM_COUNT = 16;
    static constexpr int32_t MAX_REFS = 3;
    // Bytes of one cell in a LOGICARRAY.
    static constexpr int32_t RECORD_SIZE = 96;
    static constexpr uint8_t DIR_NONE = 255;

    uint8_t GROUP = 0;   // command category 0-11
    uint8_t INDEX = 0;   // command within the category 0-21
    uint8_t OUTDIR = 0;  // 0 down, 1 right, 255 none
    uint8_t WAIT = 0;    // 0 none, 1 until completed, 2 FRAME frames
    uint8_t Task = 0;    // the sheet holding the cell, set by linking
    int16_t COMMENT = 0;
    int32_t FRAME = 0;
    std::array<int32_t, PARAM_COUNT> PARAM{};
    // The records resolved from the GUID parameters, in the order GuidParams lists them; empty before
    // linking and for GUIDs that name no record. Never owning.
    std::array<KT_REF, MAX_REFS> Ref{};

    // Every field 0.
    void Reset() { *this = KT_SCRIPT_LOGIC{}; }
    // One cell from a LOGIC:n child (missing keys 0; GROUP, INDEX, OUTDIR, WAIT keep their low byte,
    // COMMENT its low 16 bits).
    void Read(KT_NODE& node);
    // One cell from a 96-byte LOGICARRAY record; the resolved references are cleared.
    void FromRecord(const uint8_t* record);
    // The 96-byte record (OUTDIR 255 stored as -1, COMMENT with its sign, reserved bytes 0).
    void ToRecord(uint8_t* record) const;

    // The parameter numbers that name records for this cell's command (at most three), in the order of
    // Ref; the count is returned. Shot depends on PARAM015 (0: 8 and 10; 1: 2 and 4; otherwise none).
    int32_t GuidParams(int32_t (&params)[MAX_REFS]) const;
    // The reference resolved for parameter `param` (its GUID and record), or null when that parameter
    // names no record for this command.
    const KT_REF* RefFor(int32_t param) const;
};

// The cells of one sheet, in row order. Only the cells the data stored are held; the others up to size()
// read as one empty cell (a count in a file cannot make memory for cells it does not hold). The stored
// cells are either the first ones or, for data that stores scattered cells, each with its index. Copies
// share the stored cells until one of them is changed (inherited sheets cost no memory); every non-const
// access by index first gives this container its own copy with every cell up to the last stored one held
// (what tools and tests that edit do).
class KT_SCRIPT_CELLS {
public:
    using Storage = std::vector<KT_SCRIPT_LOGIC>;

    KT_SCRIPT_CELLS() = default;
    // size cells, of which `stored` are the first ones (`stored` beyond size is cut).
    KT_SCRIPT_CELLS(size_t size, Storage stored);
    // size cells, of which stored[k] is cell at[k]; `at` rises strictly and has one index per stored cell
    // (cells at size or beyond are cut).
    KT_SCRIPT_CELLS(size_t size, Storage stored, std::vector<uint32_t> at);

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The cells held in memory (at most size()).
    size_t StoredCount() const { return data_ ? data_->size() : 0; }
    // The cell index of stored cell k (k < StoredCount()).
    size_t StoredIndex(size_t k) const { return at_ ? (*at_)[k] : k; }

    // Cell i (i < size()): a stored cell or the sheet's empty cell.
    const KT_SCRIPT_LOGIC& operator[](size_t i) const;
    // Cell i (i < size()), stored from here on.
    KT_SCRIPT_LOGIC& operator[](size_t i);

    // n copies of `cell`; n empty cells take no memory.
    void assign(size_t n, const KT_SCRIPT_LOGIC& cell);
    // size() becomes n; cells past n are dropped, new ones are empty.
    void resize(size_t n);
    void clear();
    KT_SCRIPT_LOGIC& front() { return (*this)[0]; }

    // The stored cells, for work that leaves the empty ones alone (linking, checks); StoredIndex gives
    // each one's place.
    std::span<const KT_SCRIPT_LOGIC> Stored() const;
    std::span<KT_SCRIPT_LOGIC> StoredMutable();
    // The sheet number that linking gives every cell, the empty ones included.
    void SetTask(uint8_t task) { blank_.Task = task; }
    // True when both hold the same stored cells in one block of memory.
    bool SharesWith(const KT_SCRIPT_CELLS& other) const { return data_ && data_ == other.data_; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = KT_SCRIPT_LOGIC;
        using difference_type = std::ptrdiff_t;
        using pointer = const KT_SCRIPT_LOGIC*;
        using reference = const KT_SCRIPT_LOGIC&;
        const_iterator() = default;
        const_iterator(const KT_SCRIPT_CELLS* cells, size_t i) : cells_(cells), i_(i) {}
        reference operator*() const { return (*cells_)[i_]; }
        pointer operator->() const { return &(*cells_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_ && cells_ == o.cells_; }

    private:
        const KT_SCRIPT_CELLS* cells_ = nullptr;
        size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }
    // Whole-sheet changes: every cell is stored first.
    Storage::iterator begin();
    Storage::iterator end();

private:
    // Makes the stored block this container's own, in row order from cell 0 and at least n cells long.
    Storage& Own(size_t n);
    // Makes the stored block this container's own, keeping its layout.
    Storage& Unshare();
    // One past the index of the last stored cell.
    size_t StoredEnd() const;

    std::shared_ptr<Storage> data_;
    // The index of each stored cell when they are not simply the first ones; never changed once made.
    std::shared_ptr<const std::vector<uint32_t>> at_;
    size_t size_ = 0;
    KT_SCRIPT_LOGIC blank_;
};

// One sheet.
struct KT_SCRIPT_SHEET {
    // A damaged count cannot make a sheet hold more cells than this.
    static constexpr int32_t MAX_CELLS = 16384;

    int32_t Task = 0;      // the sheet's number, set by linking
    int32_t LOGICNUM = 0;  // cell count, always Cells.size()
    KT_SCRIPT_CELLS Cells;
    int32_t SIZEX = 4, SIZEY = 4;
    int32_t GATEX = -1, GATEY = 0;  // GATEX -1: no gate

    // The current layout (VER 3 or more). NOTHING non-zero gives no cells in player mode, else 4 x 4 empty
    // cells. LOGICNUM below 0 reads 0; LOGICARRAY (which wins over LOGIC:n children) converts only the whole
    // records it holds, the other cells stay empty (and take no memory). Without it each LOGIC:n child with
    // n below LOGICNUM fills cell n (the first of equal names wins), however few children there are; the
    // cells without a child stay empty and take no memory.
    void Read(KT_NODE& node, bool playerMode);
    // The older layout (VER 2 or less) with the script-level size: the first row (gate markers) and the
    // first column are dropped; a GROUP 1 / INDEX 0 marker in the first row at column c gives GATEX c - 1.
    // Sizes below 2 (or too many cells) give a sheet without cells of size 0 x 0.
    void ReadOld(KT_NODE& node, int32_t sizeX, int32_t sizeY, bool playerMode);
    // LOGICNUM, SIZEX, SIZEY, GATEX, GATEY; then NOTHING 0 with LOGICARRAY when any cell has a GROUP, else
    // NOTHING 1.
    void Write(KT_NODE& node) const;
    // A copy of `other`, the cells' resolved references included; the cells are shared until changed.
    void CopyFrom(const KT_SCRIPT_SHEET& other);
    // No cells, LOGICNUM 0.
    void Clear();

    // The cell at column x, row y, or null when (x, y) lies outside the sheet or its cell list.
    KT_SCRIPT_LOGIC* CellAt(int32_t x, int32_t y);
    const KT_SCRIPT_LOGIC* CellAt(int32_t x, int32_t y) const;
    // The index of the cell at (x, y), or -1 as for CellAt.
    int32_t CellIndex(int32_t x, int32_t y) const;

private:
    void ReadCells(KT_NODE& node, int32_t count);
};

// A sheet's gate: the gate cell (index into the sheet's cells, -1 none) and its position (0, 0 without).
struct KT_SCRIPT_GATE {
    int32_t Cell = -1;
    int32_t X = 0, Y = 0;
    bool HasCell() const { return Cell >= 0; }
};

class KT_SCRIPT : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_SCRIPT;
    static constexpr int32_t SHEET_COUNT = 16;
    // The layout version this writer stores; 2 or less is the older layout.
    static constexpr int32_t VERSION = 3;

    // MNGID 9, INHERITANCE 0, no comments, 16 sheets of 4 x 4 empty cells without gates.
    KT_SCRIPT();
    // A new script as the project makes it: the first sheet's gate at (0, 0).
    static std::unique_ptr<KT_SCRIPT> CreateNew();

    // Base keys, VER, INHERITANCE, the 16 sheets in the layout VER names, the gates; outside player mode
    // also the comment texts.
    void Read(KT_NODE& node) override;
    // Base keys, VER 3, INHERITANCE, the sheets, COMMENTNUM and the texts.
    void Write(KT_NODE& node) override;
    // INHERITANCE, every cell's Task and GUID parameters, then the gates.
    void Link() override;

    // A sheet has a gate when its GATEX is not -1, it has cells, and (GATEX, GATEY) lies inside the sheet
    // and its cell list; the gate cell is then the cell at that position.
    void RebuildGates();
    // True when the project reads in player mode (or the record has no project).
    bool PlayerMode() const;

    KT_REF INHERITANCE;
    std::array<KT_SCRIPT_SHEET, SHEET_COUNT> Sheet;
    std::array<KT_SCRIPT_GATE, SHEET_COUNT> Gate;
    // Memo texts numbered from 1 by the cells' COMMENT; empty in player mode.
    std::vector<std::string> Comment;
};
