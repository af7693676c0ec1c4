// The script record: both stored sheet layouts, the cell forms, GUID-parameter linking, gates and the
// sheet inheritance the runtime start performs.
#include "project/kt_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "data/kt_node.h"
#include "project/kt_project.h"
#include "project/kt_script_inherit.h"
#include "project_test_util.h"

namespace {

std::vector<uint8_t> Record(int32_t group, int32_t index, int32_t outdir, int32_t comment, int32_t param0) {
    std::vector<uint8_t> r(KT_SCRIPT_LOGIC::RECORD_SIZE, 0);
    auto put = [&r](size_t at, int32_t v) { std::memcpy(r.data() + at, &v, 4); };
    put(0, group);
    put(4, index);
    put(8, outdir);
    put(20, comment);
    put(32, param0);
    put(24, 0x7777);  // reserved: ignored
    return r;
}

// An old-layout sheet (VER missing): cells as LOGIC:n children of a sizeX x sizeY grid.
void StoreOldSheet(KT_NODE& sheet, int32_t sizeX, int32_t sizeY, int32_t markerColumn) {
    for (int32_t y = 0; y < sizeY; ++y)
        for (int32_t x = 0; x < sizeX; ++x) {
            KT_NODE& c = *sheet.CreateIndexedChild("LOGIC", y * sizeX + x);
            c.WriteInt("GROUP", 3);
            c.WriteInt("INDEX", 0);
            c.WriteInt("PARAM000", x * 10 + y);  // identifies the old position
        }
    if (markerColumn >= 0) {
        KT_NODE& m = *sheet.FindIndexedChild("LOGIC", markerColumn);
        m.WriteInt("GROUP", 1);
        m.WriteInt("INDEX", 0);
    }
}

}  // namespace

TEST(KtScript, OlderLayoutDropsTheMarkerRowAndMarginColumn) {
    KT_NODE n;
    n.Init();
    n.WriteInt("SIZEX", 4);
    n.WriteInt("SIZEY", 3);
    StoreOldSheet(*n.CreateIndexedChild("SHEET", 0), 4, 3, 2);   // marker at column 2
    StoreOldSheet(*n.CreateIndexedChild("SHEET", 1), 4, 3, -1);  // no marker, stored GATEX kept
    n.FindIndexedChild("SHEET", 1)->WriteInt("GATEX", 1);
    KT_SCRIPT s;
    s.Read(n);
    const KT_SCRIPT_SHEET& a = s.Sheet[0];
    EXPECT_EQ(a.SIZEX, 3);
    EXPECT_EQ(a.SIZEY, 2);
    EXPECT_EQ(a.LOGICNUM, 6);
    EXPECT_EQ(a.GATEX, 1);
    // New (x, y) is old (x + 1, y + 1).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(a.CellAt(x, y)->PARAM[0], (x + 1) * 10 + (y + 1));
    EXPECT_TRUE(s.Gate[0].HasCell());
    EXPECT_EQ(s.Sheet[1].GATEX, 1);
    EXPECT_EQ(s.Sheet[2].GATEX, -1);
    EXPECT_FALSE(s.Gate[2].HasCell());
    n.Free();
}

TEST(KtScript, OlderLayoutWithoutAUsableGridHasNoCells) {
    KT_NODE n;
    n.Init();
    n.WriteInt("SIZEX", 1);
    n.WriteInt("SIZEY", 5);
    StoreOldSheet(*n.CreateIndexedChild("SHEET", 0), 1, 5, 0);
    KT_SCRIPT s;
    s.Read(n);
    EXPECT_TRUE(s.Sheet[0].Cells.empty());
    EXPECT_EQ(s.Sheet[0].CellAt(0, 0), nullptr);
    n.Free();
}

TEST(KtScript, NothingGivesNoCellsInThePlayerAndEmptyCellsInTheTool) {
    KT_NODE n;
    n.Init();
    n.WriteInt("VER", 3);
    KT_NODE& sheet = *n.CreateIndexedChild("SHEET", 0);
    sheet.WriteInt("LOGICNUM", 6);
    sheet.WriteInt("SIZEX", 3);
    sheet.WriteInt("SIZEY", 2);
    sheet.WriteInt("GATEX", 0);
    sheet.WriteInt("NOTHING", 1);
    KT_SCRIPT player;
    player.Read(n);
    EXPECT_TRUE(player.Sheet[0].Cells.empty());
    EXPECT_FALSE(player.Gate[0].HasCell());

    KT_PROJECT tool;  // bPlayer false
    KT_SCRIPT edited;
    edited.pProject = &tool;
    edited.Read(n);
    EXPECT_EQ(edited.Sheet[0].Cells.size(), 16u);
    EXPECT_EQ(edited.Sheet[0].SIZEX, 4);
    n.Free();
}

TEST(KtScript, LogicArrayWinsOverLogicChildrenAndKeepsLowBytes) {
    KT_NODE n;
    n.Init();
    n.WriteInt("VER", 3);
    KT_NODE& sheet = *n.CreateIndexedChild("SHEET", 0);
    sheet.WriteInt("LOGICNUM", 3);
    sheet.WriteInt("SIZEX", 3);
    sheet.WriteInt("SIZEY", 1);
    std::vector<uint8_t> bytes = Record(0x105, 2, -1, 65535, 42);
    const std::vector<uint8_t> second = Record(4, 6, 1, -3, 7);
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.resize(bytes.size() + 50, 0xAB);  // a partial third record is not converted
    sheet.WriteArray("LOGICARRAY", bytes.data(), static_cast<int32_t>(bytes.size()));
    sheet.CreateIndexedChild("LOGIC", 0)->WriteInt("GROUP", 9);
    sheet.CreateIndexedChild("LOGIC", 2)->WriteInt("GROUP", 9);
    std::vector<uint8_t> buffer;
    KT_NODE parsed;
    projecttest::Reparse(n, buffer, parsed);
    KT_SCRIPT s;
    s.Read(parsed);
    const KT_SCRIPT_SHEET& sh = s.Sheet[0];
    ASSERT_EQ(sh.Cells.size(), 3u);
    EXPECT_EQ(sh.Cells[0].GROUP, 5);     // low byte of 0x105
    EXPECT_EQ(sh.Cells[0].OUTDIR, 255);  // -1 reads as none
    EXPECT_EQ(sh.Cells[0].COMMENT, -1);  // 65535 reads as -1
    EXPECT_EQ(sh.Cells[0].PARAM[0], 42);
    EXPECT_EQ(sh.Cells[1].INDEX, 6);
    EXPECT_EQ(sh.Cells[1].COMMENT, -3);
    EXPECT_EQ(sh.Cells[2].GROUP, 0);  // not in the array: empty, not the LOGIC:2 child
    parsed.Free();
    n.Free();
}

TEST(KtScript, LogicChildrenFillTheirOwnCellsHoweverFewThereAre) {
    KT_NODE n;
    n.Init();
    n.WriteInt("VER", 3);
    KT_NODE& sheet = *n.CreateIndexedChild("SHEET", 0);
    sheet.WriteInt("LOGICNUM", 64);
    sheet.WriteInt("SIZEX", 8);
    sheet.WriteInt("SIZEY", 8);
    // Out of order, a repeated name (the first one counts), one past the count and a stranger.
    for (const auto& [cell, param] : {std::pair{63, 63}, {17, 17}, {0, 1}, {17, 99}, {64, 64}}) {
        KT_NODE& c = *sheet.CreateIndexedChild("LOGIC", cell);
        c.WriteInt("GROUP", 3);
        c.WriteInt("PARAM000", param);
    }
    sheet.CreateChild("LOGIC")->WriteInt("PARAM000", 5);
    // The older layout: only its bottom-right cell stored, old (3, 2) of 4 x 3 is new (2, 1).
    KT_NODE older;
    older.Init();
    older.WriteInt("SIZEX", 4);
    older.WriteInt("SIZEY", 3);
    older.CreateIndexedChild("SHEET", 0)->CreateIndexedChild("LOGIC", 11)->WriteInt("PARAM000", 32);

    std::vector<uint8_t> buffer;
    KT_NODE parsed;
    projecttest::Reparse(n, buffer, parsed);
    KT_SCRIPT s;
    s.Read(parsed);
    const KT_SCRIPT_CELLS& cells = std::as_const(s).Sheet[0].Cells;
    ASSERT_EQ(cells.size(), 64u);
    EXPECT_EQ(cells.StoredCount(), 3u);  // the cells between take no memory
    for (const auto& [cell, param] : {std::pair{0, 1}, {1, 0}, {17, 17}, {62, 0}, {63, 63}})
        EXPECT_EQ(cells[size_t(cell)].PARAM[0], param) << cell;

    // Changing a cell keeps the others where they are; writing and reading keeps them all.
    s.Sheet[0].Cells[5].PARAM[0] = 5;
    KT_SCRIPT back;
    projecttest::RoundTrip(s, back);
    for (const auto& [cell, param] : {std::pair{0, 1}, {5, 5}, {17, 17}, {63, 63}})
        EXPECT_EQ(std::as_const(back).Sheet[0].Cells[size_t(cell)].PARAM[0], param) << cell;

    KT_SCRIPT old;
    old.Read(older);
    ASSERT_NE(std::as_const(old).Sheet[0].CellAt(2, 1), nullptr);
    EXPECT_EQ(std::as_const(old).Sheet[0].CellAt(2, 1)->PARAM[0], 32);
    EXPECT_EQ(std::as_const(old).Sheet[0].Cells.StoredCount(), 1u);
    parsed.Free();
    older.Free();
    n.Free();
}

TEST(KtScript, CurrentLayoutSheetWithoutKeys) {
    KT_NODE n;
    n.Init();
    n.WriteInt("VER", 3);
    KT_SCRIPT s;
    s.Read(n);
    EXPECT_TRUE(s.Sheet[5].Cells.empty());
    EXPECT_EQ(s.Sheet[5].SIZEX, 4);
    EXPECT_EQ(s.Sheet[5].SIZEY, 4);
    EXPECT_FALSE(s.Gate[5].HasCell());
    n.Free();
}

TEST(KtScript, CellAddressingStaysInsideTheCellList) {
    KT_SCRIPT_SHEET sheet;
    sheet.SIZEX = 4;
    sheet.SIZEY = 4;
    sheet.Cells.resize(10);  // fewer cells than the grid
    sheet.LOGICNUM = 10;
    EXPECT_NE(sheet.CellAt(1, 2), nullptr);  // cell 9
    EXPECT_EQ(sheet.CellAt(2, 2), nullptr);  // cell 10 does not exist
    EXPECT_EQ(sheet.CellAt(4, 0), nullptr);
    EXPECT_EQ(sheet.CellAt(-1, 0), nullptr);
    EXPECT_EQ(sheet.CellAt(0, 4), nullptr);
    sheet.SIZEX = -3;
    EXPECT_EQ(sheet.CellAt(0, 0), nullptr);
}

TEST(KtScript, ToolModeKeepsCommentsAndRepairsOldNumbers) {
    KT_NODE n;
    n.Init();
    n.WriteInt("VER", 1);
    n.WriteInt("SIZEX", 3);
    n.WriteInt("SIZEY", 2);
    n.WriteInt("COMMENTNUM", 2);
    n.WriteString("COMMENT0000", "a");
    n.WriteString("COMMENT0001", "b");
    KT_NODE& sheet = *n.CreateIndexedChild("SHEET", 0);
    const int16_t comments[6] = {0, 0, 0, 0, 2, 2};  // cells (1,1) and (2,1) share text 2
    for (int i = 0; i < 6; ++i) sheet.CreateIndexedChild("LOGIC", i)->WriteInt("COMMENT", comments[i]);
    n.CreateIndexedChild("SHEET", 1);
    KT_NODE& other = *n.FindIndexedChild("SHEET", 1);
    for (int i = 0; i < 6; ++i) other.CreateIndexedChild("LOGIC", i)->WriteInt("COMMENT", i == 4 ? 3 : 0);
    KT_PROJECT tool;
    KT_SCRIPT s;
    s.pProject = &tool;
    s.Read(n);
    EXPECT_EQ(s.Comment, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.Sheet[0].CellAt(0, 0)->COMMENT, 2);
    EXPECT_EQ(s.Sheet[0].CellAt(1, 0)->COMMENT, 0);  // used already
    EXPECT_EQ(s.Sheet[1].CellAt(0, 0)->COMMENT, 0);  // names no text
    n.Free();
}

TEST(KtScript, LinkResolvesTheGuidParametersOfEachCommand) {
    KT_PROJECT project;
    KT_MNG* a = project.NewRecord(KT_KIND_OBJECT);
    KT_MNG* b = project.NewRecord(KT_KIND_DANMAK);
    KT_MNG* explosion = project.NewRecord(KT_KIND_OBJECT);
    project.DEFEXPLOSION = KT_REF(explosion->GUID);
    auto* s = static_cast<KT_SCRIPT*>(project.NewRecord(KT_KIND_SCRIPT));
    auto cell = [&](int i, int g, int idx,
                    std::initializer_list<std::pair<int, int>> params) -> KT_SCRIPT_LOGIC& {
        KT_SCRIPT_LOGIC& c = s->Sheet[2].Cells[i];
        c.GROUP = uint8_t(g);
        c.INDEX = uint8_t(idx);
        for (auto [p, v] : params) c.PARAM[p] = v;
        return c;
    };
    KT_SCRIPT_LOGIC& shot0 = cell(0, 5, 0, {{8, a->GUID}, {10, b->GUID}, {2, a->GUID}});
    KT_SCRIPT_LOGIC& shot1 = cell(1, 5, 0, {{15, 1}, {2, b->GUID}, {4, 9999}, {8, a->GUID}});
    KT_SCRIPT_LOGIC& shot2 = cell(2, 5, 0, {{15, 2}, {2, a->GUID}, {8, a->GUID}});
    KT_SCRIPT_LOGIC& barrage = cell(3, 5, 1, {{0, b->GUID}, {2, KT_GUID_DEFEXPLOSION}, {4, a->GUID}});
    KT_SCRIPT_LOGIC& menu = cell(4, 3, 11, {{2, a->GUID}, {4, b->GUID}, {6, a->GUID}});
    KT_SCRIPT_LOGIC& formation = cell(5, 5, 5, {{0, b->GUID}, {7, a->GUID}});
    KT_SCRIPT_LOGIC& move = cell(6, 4, 6, {{0, b->GUID}});
    KT_SCRIPT_LOGIC& other = cell(7, 6, 0, {{0, a->GUID}});
    project.Link();

    EXPECT_EQ(shot0.RefFor(8)->Raw(), a);
    EXPECT_EQ(shot0.RefFor(10)->Raw(), b);
    EXPECT_EQ(shot0.RefFor(2), nullptr);  // not a GUID parameter with PARAM015 0
    EXPECT_EQ(shot1.RefFor(2)->Raw(), b);
    EXPECT_EQ(shot1.RefFor(4)->GUID, 9999);
    EXPECT_EQ(shot1.RefFor(4)->Raw(), nullptr);  // names no record
    for (const KT_REF& r : shot2.Ref) EXPECT_EQ(r.Raw(), nullptr);
    EXPECT_EQ(barrage.RefFor(0)->Raw(), b);
    EXPECT_EQ(barrage.RefFor(2)->Raw(), explosion);  // the alias -20
    EXPECT_EQ(barrage.RefFor(4)->Raw(), a);
    EXPECT_EQ(menu.RefFor(6)->Raw(), a);
    EXPECT_EQ(formation.RefFor(7)->Raw(), a);
    EXPECT_EQ(formation.RefFor(0)->As<KT_SCRIPT>(), nullptr);  // the kind is checked by the user
    EXPECT_EQ(move.RefFor(0)->Raw(), b);
    EXPECT_EQ(other.RefFor(0), nullptr);
    EXPECT_EQ(s->Sheet[2].Task, 2);
    EXPECT_EQ(shot0.Task, 2);
    // The project's new script has its first gate at (0, 0).
    EXPECT_TRUE(s->Gate[0].HasCell());
    EXPECT_FALSE(s->Gate[2].HasCell());
}

namespace {

// Marks a sheet: gate at (0, 0) and PARAM000 of the first cell.
void Mark(KT_SCRIPT& s, int sheet, int mark) {
    s.Sheet[sheet].GATEX = 0;
    s.Sheet[sheet].GATEY = 0;
    s.Sheet[sheet].Cells[0].GROUP = 3;
    s.Sheet[sheet].Cells[0].PARAM[0] = mark;
    s.RebuildGates();
}

void Ungate(KT_SCRIPT& s) {
    for (auto& sheet : s.Sheet) sheet.GATEX = -1;
    s.RebuildGates();
}

int MarkOf(const KT_SCRIPT& s, int sheet) {
    return s.Sheet[sheet].Cells.empty() ? -1 : s.Sheet[sheet].Cells[0].PARAM[0];
}

}  // namespace

TEST(KtScript, InheritanceChainsFollowProjectOrder) {
    KT_PROJECT project;
    auto* system = static_cast<KT_SCRIPT*>(project.NewRecord(KT_KIND_SCRIPT));
    system->GUID = KT_GUID_SYSTEM_SCRIPT;
    for (int n = 0; n < 16; ++n) Mark(*system, n, 1000 + n);
    auto* base = static_cast<KT_SCRIPT*>(project.NewRecord(KT_KIND_SCRIPT));
    auto* child = static_cast<KT_SCRIPT*>(project.NewRecord(KT_KIND_SCRIPT));
    auto* early = static_cast<KT_SCRIPT*>(project.NewRecord(KT_KIND_SCRIPT));
    auto* def = static_cast<KT_SCRIPT*>(project.NewRecord(KT_KIND_SCRIPT));
    for (KT_SCRIPT* s : {base, child, early, def}) Ungate(*s);
    Mark(*base, 4, 2004);
    Mark(*child, 5, 3005);
    child->INHERITANCE = KT_REF(base->GUID);
    // `early` comes before its parent `child` in project order, so it receives child's own sheets only.
    std::rotate(project.Records.begin() + 1, project.Records.begin() + 3, project.Records.begin() + 4);
    early->INHERITANCE = KT_REF(child->GUID);
    project.DEFSCRIPT = KT_REF(def->GUID);
    project.Link();

    EXPECT_GT(KtInheritScriptSheets(project), 0);
    EXPECT_EQ(project.SystemScript, system);
    EXPECT_EQ(MarkOf(*child, 5), 3005);  // its own gated sheet stays
    EXPECT_EQ(MarkOf(*child, 4), 2004);  // from its INHERITANCE script, which has a gate there
    EXPECT_EQ(MarkOf(*child, 6), 1006);  // the parent has no gate there: the built-in default script
    EXPECT_EQ(MarkOf(*early, 5), 3005);
    EXPECT_EQ(MarkOf(*early, 4), 1004);  // child had not inherited sheet 4 yet when early was processed
    EXPECT_TRUE(child->Gate[6].HasCell());
    EXPECT_EQ(MarkOf(*def, 0), 0);  // the project's DEFSCRIPT inherits nothing
    EXPECT_FALSE(def->Gate[0].HasCell());
    EXPECT_EQ(MarkOf(*system, 3), 1003);
    // Copied cells keep their resolved references.
    EXPECT_EQ(child->Sheet[6].Cells.size(), system->Sheet[6].Cells.size());
}

TEST(KtScript, InheritedSheetsShareTheirCellsUntilOneIsChanged) {
    KT_PROJECT project;
    auto* system = static_cast<KT_SCRIPT*>(project.NewRecord(KT_KIND_SCRIPT));
    system->GUID = KT_GUID_SYSTEM_SCRIPT;
    for (int n = 0; n < 16; ++n) Mark(*system, n, 1000 + n);
    std::vector<KT_SCRIPT*> heirs;
    for (int i = 0; i < 3; ++i) {
        heirs.push_back(static_cast<KT_SCRIPT*>(project.NewRecord(KT_KIND_SCRIPT)));
        Ungate(*heirs.back());
    }
    project.Link();
    ASSERT_EQ(KtInheritScriptSheets(project), 3 * 16);
    for (KT_SCRIPT* h : heirs)
        for (int n = 0; n < 16; ++n) EXPECT_TRUE(h->Sheet[n].Cells.SharesWith(system->Sheet[n].Cells));
    // Changing an heir's cell gives that heir its own copy; the others and the source keep theirs.
    heirs[0]->Sheet[2].Cells[0].PARAM[0] = 77;
    EXPECT_FALSE(heirs[0]->Sheet[2].Cells.SharesWith(system->Sheet[2].Cells));
    EXPECT_TRUE(heirs[1]->Sheet[2].Cells.SharesWith(system->Sheet[2].Cells));
    EXPECT_EQ(MarkOf(*heirs[0], 2), 77);
    EXPECT_EQ(MarkOf(*heirs[1], 2), 1002);
    EXPECT_EQ(MarkOf(*system, 2), 1002);
}

TEST(KtScript, CountsAloneTakeNoMemoryForCellsTheDataDoesNotHold) {
    KT_NODE n;
    n.Init();
    n.WriteInt("VER", 3);
    KT_NODE& big = *n.CreateIndexedChild("SHEET", 0);  // 16,384 cells claimed, none stored
    big.WriteInt("LOGICNUM", 16384);
    big.WriteInt("SIZEX", 128);
    big.WriteInt("SIZEY", 128);
    big.WriteInt("GATEX", 5);
    big.WriteInt("GATEY", 5);
    KT_NODE& two = *n.CreateIndexedChild("SHEET", 1);  // 16,384 claimed, two stored
    two.WriteInt("LOGICNUM", 16384);
    two.WriteInt("SIZEX", 128);
    two.WriteInt("SIZEY", 128);
    std::vector<uint8_t> records = Record(3, 2, 1, 0, 42);
    const std::vector<uint8_t> second = Record(4, 1, 0, 0, 43);
    records.insert(records.end(), second.begin(), second.end());
    two.WriteArray("LOGICARRAY", records.data(), static_cast<int32_t>(records.size()));
    KT_SCRIPT s;
    s.Read(n);
    const KT_SCRIPT& read = s;
    EXPECT_EQ(read.Sheet[0].LOGICNUM, 16384);
    EXPECT_EQ(read.Sheet[0].Cells.StoredCount(), 0u);
    ASSERT_TRUE(read.Gate[0].HasCell());  // the gate cell exists, and it is empty
    EXPECT_EQ(read.Sheet[0].CellAt(5, 5)->GROUP, 0);
    EXPECT_EQ(read.Sheet[1].Cells.StoredCount(), 2u);
    EXPECT_EQ(read.Sheet[1].CellAt(1, 0)->PARAM[0], 43);
    EXPECT_EQ(read.Sheet[1].CellAt(127, 127)->GROUP, 0);
    n.Free();

    // The older layout: a 128 x 128 grid claimed by the script-level size, no cells stored.
    KT_NODE old;
    old.Init();
    old.WriteInt("SIZEX", 128);
    old.WriteInt("SIZEY", 128);
    for (int i = 0; i < 16; ++i) old.CreateIndexedChild("SHEET", i);
    KT_SCRIPT o;
    o.Read(old);
    for (const KT_SCRIPT_SHEET& sheet : std::as_const(o).Sheet) {
        EXPECT_EQ(sheet.LOGICNUM, 127 * 127);
        EXPECT_EQ(sheet.Cells.StoredCount(), 0u);
    }
    old.Free();
}

TEST(KtScript, NoBuiltInScriptMeansNoInheritance) {
    KT_PROJECT project;
    auto* s = static_cast<KT_SCRIPT*>(project.NewRecord(KT_KIND_SCRIPT));
    Ungate(*s);
    KT_MNG* fake = project.NewRecord(KT_KIND_OBJECT);
    fake->GUID = KT_GUID_SYSTEM_SCRIPT;  // GUID -1 but not a script
    project.Link();
    EXPECT_EQ(KtInheritScriptSheets(project), 0);
    EXPECT_EQ(project.SystemScript, nullptr);
    EXPECT_FALSE(s->Gate[0].HasCell());
}
