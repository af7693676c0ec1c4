/*
 * Holds a script record's logic sheets. KT_SCRIPT_LOGIC is one cell, read from named keys or from
 * a fixed-size little-endian record. KT_SCRIPT_CELLS stores a sheet's cells as a sparse or dense,
 * copy-on-write vector and hands out blank_ for unstored cells. KT_SCRIPT_SHEET is a grid of cells
 * with a gate, read from the current or an older layout and written as one byte array. KT_SCRIPT
 * owns SHEET_COUNT sheets and memo texts. Read fills the cells, Link resolves each cell's GUID
 * parameters and sets Task numbers, and RebuildGates recomputes the gate cells after either step.
 */
#include "project/kt_script.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "data/key_hash.h"
#include "data/kt_node.h"
#include "project/kt_project.h"
#include "project/kt_write_trace.h"

namespace {

// The value is little-endian whatever the host's byte order: bytes 01 00 00 00 give 1, and four FF
// bytes give -1.
int32_t LoadI32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

// This is the inverse of LoadI32, with the low byte first; -1 is stored as four FF bytes.
void StoreI32(uint8_t* p, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The cell a child named LOGIC:n stands for, from the child's name hash: n when 0 <= n < MAX_CELLS,
// else -1. The names are hashed once; of names that share a hash the lowest cell answers.
int32_t LogicCellOf(uint32_t nameHash) {
    // The table is built on the first call only: MAX_CELLS (hash, cell) pairs sorted by hash, so
    // each lookup is a binary search. C++ makes this static initialisation thread-safe.
    static const std::vector<std::pair<uint32_t, int32_t>> names = [] {
        std::vector<std::pair<uint32_t, int32_t>> v(KT_SCRIPT_SHEET::MAX_CELLS);
        for (int32_t n = 0; n < KT_SCRIPT_SHEET::MAX_CELLS; ++n)
            v[static_cast<size_t>(n)] = {KeyHash(KT_NODE::IndexedName("LOGIC", n)), n};
        std::sort(v.begin(), v.end());
        return v;
    }();
    // Searching for (hash, 0) lands on the first pair with that hash, which is the lowest cell
    // because cell numbers are never negative.
    const auto it = std::lower_bound(names.begin(), names.end(), std::pair<uint32_t, int32_t>{nameHash, 0});
    return it != names.end() && it->first == nameHash ? it->second : -1;
}

}  // namespace

// ---- KT_SCRIPT_LOGIC ----------------------------------------------------------------------------------

void KT_SCRIPT_LOGIC::Read(KT_NODE& node) {
    // Reset runs first, so fields not read here never keep values from an earlier read.
    Reset();
    // The stored ints are narrowed to uint8_t and wrap modulo 256, so a stored 257 reads as 1.
    GROUP = static_cast<uint8_t>(node.ReadInt("GROUP", 0));
    INDEX = static_cast<uint8_t>(node.ReadInt("INDEX", 0));
    OUTDIR = static_cast<uint8_t>(node.ReadInt("OUTDIR", 0));
    WAIT = static_cast<uint8_t>(node.ReadInt("WAIT", 0));
    FRAME = node.ReadInt("FRAME", 0);
    COMMENT = static_cast<int16_t>(node.ReadInt("COMMENT", 0));
    char key[24];  // room for any int, so no build sees a possible truncation
    for (int32_t i = 0; i < PARAM_COUNT; ++i) {
        // The keys are PARAM000, PARAM001 and so on, zero-padded to three digits.
        std::snprintf(key, sizeof key, "PARAM%03d", i);
        PARAM[i] = node.ReadInt(key, 0);
    }
}

void KT_SCRIPT_LOGIC::FromRecord(const uint8_t* record) {
    Reset();
    GROUP = static_cast<uint8_t>(LoadI32(record + 0));
    INDEX = static_cast<uint8_t>(LoadI32(record + 4));
    OUTDIR = static_cast<uint8_t>(LoadI32(record + 8));
    WAIT = static_cast<uint8_t>(LoadI32(record + 12));
    FRAME = LoadI32(record + 16);
    COMMENT = static_cast<int16_t>(LoadI32(record + 20));
    for (int32_t i = 0; i < PARAM_COUNT; ++i) PARAM[i] = LoadI32(record + 32 + 4 * i);
}

void KT_SCRIPT_LOGIC::ToRecord(uint8_t* record) const {
    // Zeroing first leaves bytes 24..31 and any other unwritten bytes of the record at 0, so the
    // output never depends on earlier buffer contents.
    std::memset(record, 0, RECORD_SIZE);
    StoreI32(record + 0, GROUP);
    StoreI32(record + 4, INDEX);
    // DIR_NONE is written as -1 rather than as its own uint8_t value.
    StoreI32(record + 8, OUTDIR == DIR_NONE ? -1 : int32_t(OUTDIR));
    StoreI32(record + 12, WAIT);
    StoreI32(record + 16, FRAME);
    StoreI32(record + 20, COMMENT);
    for (int32_t i = 0; i < PARAM_COUNT; ++i) StoreI32(record + 32 + 4 * i, PARAM[i]);
}

// Lists which PARAM indices of this command hold GUIDs and returns how many; entry i pairs with
// Ref[i]. For example, an attack shot with PARAM[15] 1 gives {2, 4} and returns 2. MAX_REFS must
// be at least 3, the longest list here.
int32_t KT_SCRIPT_LOGIC::GuidParams(int32_t (&params)[MAX_REFS]) const {
    auto set = [&params](std::initializer_list<int32_t> list) {
        int32_t n = 0;
        for (int32_t p : list) params[n++] = p;
        return n;
    };
    switch (GROUP) {
        case KT_SCRIPT_CTRL:
            if (INDEX == KT_CTRL_MENU) return set({2, 4, 6});
            if (INDEX == KT_CTRL_ITEM || INDEX == KT_CTRL_NEXT) return set({0});
            return 0;
        case KT_SCRIPT_MOVE:
            return INDEX == KT_MOVE_PATH ? set({0}) : 0;
        case KT_SCRIPT_ATTACK:
            switch (INDEX) {
                case KT_ATTACK_SHOT:
                    // For a shot, PARAM[15] selects which pair of params holds the GUIDs; any
                    // value other than 0 or 1 means none.
                    if (PARAM[15] == 0) return set({8, 10});
                    if (PARAM[15] == 1) return set({2, 4});
                    return 0;
                case KT_ATTACK_BARRAGE:
                    return set({0, 2, 4});
                case KT_ATTACK_CHILD:
                    return set({1});
                case KT_ATTACK_FLASH:
                    return set({0});
                case KT_ATTACK_FORMATION:
                    return set({0, 7});
                default:
                    return 0;
            }
        case KT_SCRIPT_SOUND:
            return (INDEX == KT_SOUND_SE || INDEX == KT_SOUND_BGM) ? set({0}) : 0;
        default:
            return 0;
    }
}

// Gives the Ref for PARAM[param] when that param holds a GUID for this command, else null; it is
// meaningful only after KT_SCRIPT::Link has filled Ref.
const KT_REF* KT_SCRIPT_LOGIC::RefFor(int32_t param) const {
    int32_t params[MAX_REFS];
    const int32_t n = GuidParams(params);
    for (int32_t i = 0; i < n; ++i)
        if (params[i] == param) return &Ref[i];
    return nullptr;
}

// ---- KT_SCRIPT_CELLS ----------------------------------------------------------------------------------

KT_SCRIPT_CELLS::KT_SCRIPT_CELLS(size_t size, Storage stored) : size_(size) {
    // Cells beyond size are dropped, and an empty vector leaves data_ null, so a blank sheet
    // allocates nothing.
    if (stored.size() > size) stored.resize(size);
    if (!stored.empty()) data_ = std::make_shared<Storage>(std::move(stored));
}

KT_SCRIPT_CELLS::KT_SCRIPT_CELLS(size_t size, Storage stored, std::vector<uint32_t> at) : size_(size) {
    // at must be ascending: keep counts the indices below size, and only that many stored cells
    // stay; for example, size 16 with at {2, 5, 20} keeps 2.
    const size_t keep = static_cast<size_t>(std::lower_bound(at.begin(), at.end(), size) - at.begin());
    stored.resize(keep);
    at.resize(keep);
    if (stored.empty()) return;
    data_ = std::make_shared<Storage>(std::move(stored));
    // Cells 0, 1, 2, ... need no index list.
    if (at.back() + size_t{1} != at.size())
        at_ = std::make_shared<const std::vector<uint32_t>>(std::move(at));
}

const KT_SCRIPT_LOGIC& KT_SCRIPT_CELLS::operator[](size_t i) const {
    // In dense mode, cell i is stored position i, and any i past the stored cells reads blank_.
    if (!at_) return i < StoredCount() ? (*data_)[i] : blank_;
    // In sparse mode, the sorted index list is binary-searched; with at {3, 7}, i 7 returns
    // (*data_)[1] and i 4 returns blank_.
    const auto it = std::lower_bound(at_->begin(), at_->end(), i);
    return it != at_->end() && *it == i ? (*data_)[static_cast<size_t>(it - at_->begin())] : blank_;
}

// Indexing at or past size() grows the array, so size() becomes i + 1.
KT_SCRIPT_LOGIC& KT_SCRIPT_CELLS::operator[](size_t i) {
    // Every cell is stored at once, so references to cells stay valid while others are changed.
    return Own(std::max(size_, i + 1))[i];
}

// Gives one past the highest stored cell index: the last entry of at when sparse, or the vector
// length when dense; it is 0 when nothing is stored.
size_t KT_SCRIPT_CELLS::StoredEnd() const {
    if (!data_) return 0;
    return at_ ? size_t{at_->back()} + 1 : data_->size();
}

// This is copy-on-write: storage shared with another KT_SCRIPT_CELLS, for example after CopyFrom,
// is duplicated before a write, so the other copy is unchanged.
KT_SCRIPT_CELLS::Storage& KT_SCRIPT_CELLS::Unshare() {
    if (!data_)
        data_ = std::make_shared<Storage>();
    else if (data_.use_count() > 1)
        data_ = std::make_shared<Storage>(*data_);
    return *data_;
}

KT_SCRIPT_CELLS::Storage& KT_SCRIPT_CELLS::Own(size_t n) {
    if (at_) {
        // Expands sparse storage into a dense vector up to StoredEnd: stored cell k goes to index
        // at[k] and the gaps get blank_; at {1, 4} gives five cells with stored ones at 1 and 4.
        auto rows = std::make_shared<Storage>(StoredEnd(), blank_);
        for (size_t k = 0; k < data_->size(); ++k) (*rows)[(*at_)[k]] = (*data_)[k];
        data_ = std::move(rows);
        at_.reset();
    }
    Storage& cells = Unshare();
    // This step only grows the storage: cells past the old end are filled with blank_, and size_
    // is raised to n but never lowered.
    if (cells.size() < n) {
        KT_SCRIPT_LOGIC empty = blank_;
        cells.resize(n, empty);
    }
    if (size_ < n) size_ = n;
    return cells;
}

namespace {

// A cell counts as empty only when every field, parameter and reference is zero; such a cell needs
// no storage.
bool IsEmptyCell(const KT_SCRIPT_LOGIC& c) {
    if (c.GROUP != 0 || c.INDEX != 0 || c.OUTDIR != 0 || c.WAIT != 0 || c.Task != 0 || c.COMMENT != 0 ||
        c.FRAME != 0)
        return false;
    for (int32_t p : c.PARAM)
        if (p != 0) return false;
    for (const KT_REF& r : c.Ref)
        if (r.GUID != 0 || r.Raw() != nullptr) return false;
    return true;
}

}  // namespace

void KT_SCRIPT_CELLS::assign(size_t n, const KT_SCRIPT_LOGIC& cell) {
    // The blank cell's Task is kept across the reassignment. Filling with an empty cell stores
    // nothing, so 16 default cells take no memory.
    const uint8_t task = blank_.Task;
    *this = IsEmptyCell(cell) ? KT_SCRIPT_CELLS(n, {}) : KT_SCRIPT_CELLS(n, Storage(n, cell));
    blank_.Task = task;
}

void KT_SCRIPT_CELLS::resize(size_t n) {
    // Shrinking below the stored cells densifies and then truncates them. Growing only changes
    // size_, so the new cells read as blank_.
    if (n < StoredEnd()) Own(0).resize(n);
    size_ = n;
}

void KT_SCRIPT_CELLS::clear() {
    data_.reset();
    at_.reset();
    size_ = 0;
}

// Gives only the stored cells, in storage order; in sparse mode position k is not cell k, and
// StoredIndex maps it.
std::span<const KT_SCRIPT_LOGIC> KT_SCRIPT_CELLS::Stored() const {
    return data_ ? std::span<const KT_SCRIPT_LOGIC>(*data_) : std::span<const KT_SCRIPT_LOGIC>();
}

// Storage is unshared first, so writes through the span never reach other copies; unstored cells
// cannot be reached this way.
std::span<KT_SCRIPT_LOGIC> KT_SCRIPT_CELLS::StoredMutable() {
    return data_ ? std::span<KT_SCRIPT_LOGIC>(Unshare()) : std::span<KT_SCRIPT_LOGIC>();
}

// Mutable iteration densifies and unshares the whole array, so afterwards all size() cells are
// stored.
KT_SCRIPT_CELLS::Storage::iterator KT_SCRIPT_CELLS::begin() {
    return Own(size_).begin();
}

KT_SCRIPT_CELLS::Storage::iterator KT_SCRIPT_CELLS::end() {
    return Own(size_).end();
}

// ---- KT_SCRIPT_SHEET ----------------------------------------------------------------------------------

void KT_SCRIPT_SHEET::Clear() {
    Cells.clear();
    LOGICNUM = 0;
}

void KT_SCRIPT_SHEET::ReadCells(KT_NODE& node, int32_t count) {
    KT_SCRIPT_CELLS::Storage stored;
    // In the current layout the cells are one byte array of RECORD_SIZE records. A partial
    // trailing record is ignored, at most count records are read, and the rest read as blank.
    if (auto array = node.ReadArray("LOGICARRAY")) {
        const int64_t whole = static_cast<int64_t>(array->size()) / KT_SCRIPT_LOGIC::RECORD_SIZE;
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(whole, count));
        stored.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            stored[i].FromRecord(array->data() + static_cast<size_t>(i) * KT_SCRIPT_LOGIC::RECORD_SIZE);
    } else {
        // Each stored cell is a child, and a sheet may store only the cells it uses: one pass over the
        // children puts each into its cell, so the work and the memory follow the children the data holds.
        std::vector<std::pair<uint32_t, int32_t>> found;  // (cell, child), in child order
        for (int32_t c = 0; c < node.ChildCount(); ++c) {
            // Children whose name does not map to a cell below count are ignored.
            const int32_t cell = LogicCellOf(node.Child(c)->NameHash);
            if (cell >= 0 && cell < count) found.emplace_back(static_cast<uint32_t>(cell), c);
        }
        // By cell, the first child of a name first: it is the one a lookup by name would find.
        std::sort(found.begin(), found.end());
        std::vector<uint32_t> at;
        for (const auto& [cell, child] : found) {
            // Only the first child for each cell is read; later children with the same cell are
            // skipped.
            if (!at.empty() && at.back() == cell) continue;
            at.push_back(cell);
            stored.emplace_back().Read(*node.Child(child));
        }
        // at is ascending after the sort, as the sparse constructor requires.
        Cells = KT_SCRIPT_CELLS(static_cast<size_t>(count), std::move(stored), std::move(at));
        LOGICNUM = count;
        return;
    }
    Cells = KT_SCRIPT_CELLS(static_cast<size_t>(count), std::move(stored));
    LOGICNUM = count;
}

void KT_SCRIPT_SHEET::Read(KT_NODE& node, bool playerMode) {
    Clear();
    // LOGICNUM is clamped to 0..MAX_CELLS, so a negative or huge stored count cannot size the
    // storage.
    const int32_t count = std::clamp(node.ReadInt("LOGICNUM", 0), 0, MAX_CELLS);
    SIZEX = node.ReadInt("SIZEX", 4);
    SIZEY = node.ReadInt("SIZEY", 4);
    GATEX = node.ReadInt("GATEX", -1);
    GATEY = node.ReadInt("GATEY", 0);
    // A NOTHING sheet has no commands. The player leaves it with no cells, while the editor gets a
    // blank 4 by 4 grid of 16 cells.
    if (node.ReadInt("NOTHING", 0) != 0) {
        if (!playerMode) {
            SIZEX = SIZEY = 4;
            Cells.assign(16, KT_SCRIPT_LOGIC{});
            LOGICNUM = 16;
        }
        return;
    }
    ReadCells(node, count);
}

void KT_SCRIPT_SHEET::ReadOld(KT_NODE& node, int32_t sizeX, int32_t sizeY, bool playerMode) {
    Clear();
    SIZEX = sizeX;
    SIZEY = sizeY;
    GATEX = node.ReadInt("GATEX", -1);
    GATEY = node.ReadInt("GATEY", 0);
    if (node.ReadInt("NOTHING", 0) != 0) {
        if (!playerMode) {
            SIZEX = SIZEY = 4;
            Cells.assign(16, KT_SCRIPT_LOGIC{});
            LOGICNUM = 16;
        }
        return;
    }
    // Without a row and a column beyond the dropped ones there is no grid.
    const int64_t count = int64_t(sizeX) * int64_t(sizeY);
    // The old layout's first row and first column are dropped; a 5 by 4 old grid reads 20 cells
    // and becomes a 4 by 3 grid of 12.
    if (sizeX < 2 || sizeY < 2 || count > MAX_CELLS) {
        SIZEX = SIZEY = 0;
        return;
    }
    ReadCells(node, static_cast<int32_t>(count));

    const KT_SCRIPT_CELLS& old = Cells;
    // Scans the old top row, skipping the corner, for a gate-mark command; its column, less one
    // for the dropped column, becomes GATEX. If none is found, GATEX keeps the value read.
    for (int32_t x = 1; x < SIZEX; ++x) {
        const KT_SCRIPT_LOGIC& c = old[static_cast<size_t>(x)];
        if (c.GROUP == KT_SCRIPT_GATEMARK && c.INDEX == 0) {
            GATEX = x - 1;
            break;
        }
    }
    // The new grid stores only the cells that come from stored ones; the rest stay empty. Both grids run
    // in row order, so the moved cells keep their order.
    const int32_t newX = SIZEX - 1, newY = SIZEY - 1;
    KT_SCRIPT_CELLS::Storage grid;
    std::vector<uint32_t> at;
    const auto stored = old.Stored();
    for (size_t k = 0; k < stored.size(); ++k) {
        const size_t from = old.StoredIndex(k);
        // With SIZEX 5, old cell 13 is x 3, y 2 and moves to (2 - 1) × 4 + (3 - 1) = 6 in the new
        // grid.
        const size_t x = from % size_t(SIZEX), y = from / size_t(SIZEX);
        if (x == 0 || y == 0) continue;
        grid.push_back(stored[k]);
        at.push_back(static_cast<uint32_t>((y - 1) * size_t(newX) + (x - 1)));
    }
    Cells = KT_SCRIPT_CELLS(static_cast<size_t>(newX) * newY, std::move(grid), std::move(at));
    SIZEX = newX;
    SIZEY = newY;
    LOGICNUM = newX * newY;
}

void KT_SCRIPT_SHEET::Write(KT_NODE& node) const {
    KtWriteInt(node, "LOGICNUM", LOGICNUM);
    KtWriteInt(node, "SIZEX", SIZEX);
    KtWriteInt(node, "SIZEY", SIZEY);
    KtWriteInt(node, "GATEX", GATEX);
    KtWriteInt(node, "GATEY", GATEY);
    const auto stored = Cells.Stored();
    // Cells with GROUP 0 count as empty here: a sheet with no other cells is written as NOTHING,
    // without an array.
    const bool any =
        std::any_of(stored.begin(), stored.end(), [](const KT_SCRIPT_LOGIC& c) { return c.GROUP != 0; });
    if (!any) {
        KtWriteInt(node, "NOTHING", 1);
        return;
    }
    KtWriteInt(node, "NOTHING", 0);
    std::vector<uint8_t> bytes(Cells.size() * KT_SCRIPT_LOGIC::RECORD_SIZE);
    // Reading through a const reference picks the const operator[], so writing the sheet neither
    // densifies nor unshares its cells. The array is still dense: size() × RECORD_SIZE bytes,
    // blank cells included.
    const KT_SCRIPT_CELLS& cells = Cells;
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i].ToRecord(bytes.data() + i * KT_SCRIPT_LOGIC::RECORD_SIZE);
    node.WriteArray("LOGICARRAY", bytes.data(), static_cast<int32_t>(bytes.size()));
}

void KT_SCRIPT_SHEET::CopyFrom(const KT_SCRIPT_SHEET& other) {
    if (&other == this) return;
    // Cells then shares the other sheet's storage until either side writes. LOGICNUM is set from
    // the copied size rather than copied.
    Task = other.Task;
    SIZEX = other.SIZEX;
    SIZEY = other.SIZEY;
    GATEX = other.GATEX;
    GATEY = other.GATEY;
    Cells = other.Cells;
    LOGICNUM = static_cast<int32_t>(Cells.size());
}

int32_t KT_SCRIPT_SHEET::CellIndex(int32_t x, int32_t y) const {
    // Gives -1 outside the SIZEX by SIZEY grid or at or past size(); with SIZEX 4, (1, 2) gives 9.
    if (x < 0 || y < 0 || x >= SIZEX || y >= SIZEY) return -1;
    const int64_t index = int64_t(y) * SIZEX + x;
    return index < static_cast<int64_t>(Cells.size()) ? static_cast<int32_t>(index) : -1;
}

KT_SCRIPT_LOGIC* KT_SCRIPT_SHEET::CellAt(int32_t x, int32_t y) {
    const int32_t i = CellIndex(x, y);
    // The non-const lookup goes through the mutable operator[], which densifies and unshares the
    // sheet's cells.
    return i < 0 ? nullptr : &Cells[static_cast<size_t>(i)];
}

const KT_SCRIPT_LOGIC* KT_SCRIPT_SHEET::CellAt(int32_t x, int32_t y) const {
    const int32_t i = CellIndex(x, y);
    // The const lookup reads without changing the storage, giving blank_ for unstored cells.
    return i < 0 ? nullptr : &Cells[static_cast<size_t>(i)];
}

// ---- KT_SCRIPT ----------------------------------------------------------------------------------------

KT_SCRIPT::KT_SCRIPT() : KT_MNG(KT_KIND_SCRIPT, KT_KIND_SCRIPT) {
    // Every sheet of a new script starts with 16 blank cells and no storage behind them.
    for (KT_SCRIPT_SHEET& s : Sheet) {
        s.Cells.assign(16, KT_SCRIPT_LOGIC{});
        s.LOGICNUM = 16;
    }
    RebuildGates();
}

std::unique_ptr<KT_SCRIPT> KT_SCRIPT::CreateNew() {
    auto script = std::make_unique<KT_SCRIPT>();
    // Only sheet 0 gets a gate at cell 0,0, and RebuildGates must run again for Gate to reflect
    // it.
    script->Sheet[0].GATEX = 0;
    script->Sheet[0].GATEY = 0;
    script->RebuildGates();
    return script;
}

bool KT_SCRIPT::PlayerMode() const {
    // A script that belongs to no project reads as it would in the player.
    return pProject == nullptr || pProject->bPlayer;
}

void KT_SCRIPT::Read(KT_NODE& node) {
    Comment.clear();
    KT_MNG::Read(node);
    // VER above 2 uses the per-sheet layout; 2 and below use the older one, where SIZEX and SIZEY
    // are stored once on the script.
    const int32_t ver = node.ReadInt("VER", 0);
    const int32_t sizeX = node.ReadInt("SIZEX", 0);
    const int32_t sizeY = node.ReadInt("SIZEY", 0);
    INHERITANCE = KT_REF(node.ReadInt("INHERITANCE", 0));
    const bool player = PlayerMode();
    for (int32_t n = 0; n < SHEET_COUNT; ++n) {
        KT_NODE& child = *node.FindIndexedChild("SHEET", n);
        if (ver > 2)
            Sheet[n].Read(child, player);
        else
            Sheet[n].ReadOld(child, sizeX, sizeY, player);
    }
    // Gates are rebuilt from the sizes just read; Link rebuilds them again later.
    RebuildGates();
    // The player stops here and never reads the memo texts.
    if (player) return;

    // COMMENTNUM passes through KtCappedCount before it sizes the loop.
    const int32_t count = KtCappedCount(node.ReadInt("COMMENTNUM", 0), "KT_SCRIPT COMMENTNUM");
    char key[32];
    for (int32_t i = 0; i < count; ++i) {
        std::snprintf(key, sizeof key, "COMMENT%04d", i);
        Comment.emplace_back(node.ReadString(key, ""));
    }
    if (ver < 2) {
        // Older data may name memo texts that do not exist or share one text between cells.
        std::vector<bool> used(Comment.size() + 1, false);
        for (KT_SCRIPT_SHEET& s : Sheet)
            for (KT_SCRIPT_LOGIC& c : s.Cells.StoredMutable()) {
                if (c.COMMENT <= 0) continue;
                if (c.COMMENT > static_cast<int32_t>(Comment.size()) || used[c.COMMENT]) {
                    c.COMMENT = 0;
                    continue;
                }
                used[c.COMMENT] = true;
            }
    }
}

void KT_SCRIPT::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    KtWriteInt(node, "VER", VERSION);
    KtWriteInt(node, "INHERITANCE", INHERITANCE.GUID);
    for (int32_t n = 0; n < SHEET_COUNT; ++n) Sheet[n].Write(*node.CreateIndexedChild("SHEET", n));
    KtWriteInt(node, "COMMENTNUM", static_cast<int32_t>(Comment.size()));
    char key[32];
    for (size_t i = 0; i < Comment.size(); ++i) {
        std::snprintf(key, sizeof key, "COMMENT%04d", static_cast<int>(i));
        KtWriteString(node, key, Comment[i]);
    }
}

void KT_SCRIPT::Link() {
    // The inheritance reference and the cell references are linked only when the script belongs to
    // a project; otherwise they are set but stay unlinked.
    if (pProject != nullptr) INHERITANCE.Link(*pProject);
    for (int32_t n = 0; n < SHEET_COUNT; ++n) {
        KT_SCRIPT_SHEET& s = Sheet[n];
        s.Task = n;
        s.Cells.SetTask(static_cast<uint8_t>(n));
        for (KT_SCRIPT_LOGIC& c : s.Cells.StoredMutable()) {
            c.Task = static_cast<uint8_t>(n);
            int32_t params[KT_SCRIPT_LOGIC::MAX_REFS];
            const int32_t count = c.GuidParams(params);
            // All MAX_REFS references are reset first, so those beyond this command's GUID params
            // stay empty; ref i takes the GUID in PARAM[params[i]].
            for (int32_t i = 0; i < KT_SCRIPT_LOGIC::MAX_REFS; ++i) {
                c.Ref[i] = KT_REF();
                if (i >= count) continue;
                c.Ref[i] = KT_REF(c.PARAM[params[i]]);
                if (pProject != nullptr) c.Ref[i].Link(*pProject);
            }
        }
    }
    RebuildGates();
}

// A sheet has a gate only when GATEX is not -1, it has cells, and the gate lies inside the grid;
// otherwise Gate[n] is the default gate. With SIZEX 4, a gate at (2, 1) gives cell 6.
void KT_SCRIPT::RebuildGates() {
    for (int32_t n = 0; n < SHEET_COUNT; ++n) {
        const KT_SCRIPT_SHEET& s = Sheet[n];
        KT_SCRIPT_GATE gate;
        if (s.GATEX != -1 && !s.Cells.empty()) {
            const int32_t cell = s.CellIndex(s.GATEX, s.GATEY);
            if (cell >= 0) gate = KT_SCRIPT_GATE{cell, s.GATEX, s.GATEY};
        }
        Gate[n] = gate;
    }
}
