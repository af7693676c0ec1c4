// The normalising rules of the readers: stored values that are cut into range, replaced or dropped while
// reading, and therefore do not come back as stored. One row per rule.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "data/kt_node.h"
#include "project/kt_layout.h"
#include "project/kt_object.h"
#include "project/kt_path.h"
#include "project/kt_player.h"
#include "project/kt_script.h"
#include "project/kt_scroll.h"
#include "project/kt_stage.h"
#include "project_test_util.h"

namespace {

// Table-driven checks of how the record readers normalise stored values. Each Rule pairs a label,
// a factory for a fresh record, a function that writes raw keys into a KT_NODE, and a check to run
// on the record after reading. EveryRule walks the table in order. For each rule it stores the
// keys, rebuilds the node through projecttest::Reparse, reads the rebuilt node into the record the
// rule made, and runs the check under a SCOPED_TRACE of the label. Make and Expect let a rule name
// a concrete record class while the table holds only KT_MNG handles, and PlayerOption0 and Weapon
// write the nested child nodes that the player rules need. Two further tests read a scroll
// straight from the stored node, without reparsing, to pin how short tile data is handled and how
// tiles are addressed.
struct Rule {
    const char* what;
    // Called once per rule by EveryRule, so each rule starts from a newly constructed record and
    // no state carries over from the rule before it.
    std::function<std::unique_ptr<KT_MNG>()> make;
    // Writes into a node that has only just been initialised, so any key a rule does not write is
    // absent and the reader falls back to its own value for it.
    std::function<void(KT_NODE&)> store;
    // Receives the record as KT_MNG. Expect casts it back, so the type given to Expect must be the
    // one given to Make in the same rule.
    std::function<void(KT_MNG&)> expect;
};

// Returns a capture-less lambda, so the table can copy it freely. Each call allocates a new
// default-constructed T owned by the returned unique_ptr.
template <typename T>
std::function<std::unique_ptr<KT_MNG>()> Make() {
    return [] { return std::unique_ptr<KT_MNG>(new T()); };
}

template <typename T>
std::function<void(KT_MNG&)> Expect(std::function<void(T&)> check) {
    // The downcast is static and checks nothing at run time. Whether it is correct rests entirely
    // on the rule pairing Make<T> with Expect<T>.
    return [check](KT_MNG& r) { check(static_cast<T&>(r)); };
}

void PlayerOption0(KT_NODE& n, const char* key, int32_t value) {
    // Writes one key into OPTION child 0 only, leaving every other option slot unstored.
    n.CreateIndexedChild("OPTION", 0)->WriteInt(key, value);
}

// Appends one WEAPON child to the player node and fills it with KIND, MAXPOWER and one BULLET
// child per pair in bullets. BULLETNUM is the list length, so an empty list writes 0 and no BULLET
// children.
void Weapon(KT_NODE& n, int32_t kind, int32_t maxPower,
            std::initializer_list<std::pair<int32_t, int32_t>> bullets) {
    // The child index is read from WEAPONNUM before the next line bumps it. On the third call, for
    // example, this reads 2, creates WEAPON 2, and then WEAPONNUM becomes 3. Swapping the two
    // lines would start the weapons at index 1.
    KT_NODE& w = *n.CreateIndexedChild("WEAPON", n.ReadInt("WEAPONNUM", 0));
    n.WriteInt("WEAPONNUM", n.ReadInt("WEAPONNUM", 0) + 1);
    w.WriteInt("KIND", kind);
    w.WriteInt("MAXPOWER", maxPower);
    w.WriteInt("BULLETNUM", static_cast<int32_t>(bullets.size()));
    int32_t i = 0;
    // Bullets are numbered from 0 in list order, and each pair is taken as (LEVEL, GAUGESEL).
    for (auto [level, gaugeSel] : bullets) {
        KT_NODE& b = *w.CreateIndexedChild("BULLET", i++);
        b.WriteInt("LEVEL", level);
        b.WriteInt("GAUGESEL", gaugeSel);
    }
}

const std::vector<Rule>& Rules() {
    // A function-local static, built on the first call and reused afterwards. EveryRule runs the
    // rules in the order they are listed here.
    static const std::vector<Rule> rules = {
        {"object ASPILSPEED below 1 reads 1", Make<KT_OBJECT>(),
         [](KT_NODE& n) { n.WriteInt("ASPILSPEED", 0); },
         Expect<KT_OBJECT>([](KT_OBJECT& o) { EXPECT_EQ(o.ASPILSPEED, 1); })},
        {"object ASPILSPEED above 20 reads 20", Make<KT_OBJECT>(),
         [](KT_NODE& n) { n.WriteInt("ASPILSPEED", 25); },
         Expect<KT_OBJECT>([](KT_OBJECT& o) { EXPECT_EQ(o.ASPILSPEED, 20); })},
        {"object EFFDIVX/EFFDIVY kept within 0..128", Make<KT_OBJECT>(),
         [](KT_NODE& n) {
             // -3 sits below the range and 100000 above it, so one key shows the clamp to 0 and
             // the other the clamp to KT_OBJECT::MAX_EFFDIV.
             n.WriteInt("EFFDIVX", -3);
             n.WriteInt("EFFDIVY", 100000);
         },
         Expect<KT_OBJECT>([](KT_OBJECT& o) {
             EXPECT_EQ(o.EFFDIVX, 0);
             EXPECT_EQ(o.EFFDIVY, KT_OBJECT::MAX_EFFDIV);
         })},
        {"object shape point count kept within 0..8", Make<KT_OBJECT>(),
         [](KT_NODE& n) {
             // B2_SHAPENUM 2 keeps both shapes. Only their point counts change: 12 is over the
             // limit and reads 8, and -1 reads 0.
             n.WriteInt("B2_SHAPENUM", 2);
             n.CreateIndexedChild("B2_SHAPE", 0)->WriteInt("NUM", 12);
             n.CreateIndexedChild("B2_SHAPE", 1)->WriteInt("NUM", -1);
         },
         Expect<KT_OBJECT>([](KT_OBJECT& o) {
             ASSERT_EQ(o.Shapes.size(), 2u);
             EXPECT_EQ(o.Shapes[0].NUM, 8);
             EXPECT_EQ(o.Shapes[1].NUM, 0);
         })},
        {"object effect of an unknown INDEX is skipped, the rest keep their order", Make<KT_OBJECT>(),
         [](KT_NODE& n) {
             // Three effects are stored and two come back in stored order: INDEX 3 reads as
             // ASPECT, INDEX 7 is dropped, and the child with no INDEX comes last.
             n.WriteInt("EFFECTNUM", 3);
             n.CreateIndexedChild("EFFECT", 0)->WriteInt("INDEX", 3);
             n.CreateIndexedChild("EFFECT", 1)->WriteInt("INDEX", 7);
             n.CreateIndexedChild("EFFECT", 2);  // no INDEX: a raster effect along x
         },
         Expect<KT_OBJECT>([](KT_OBJECT& o) {
             ASSERT_EQ(o.Effects.size(), 2u);
             EXPECT_EQ(o.Effects[0]->ClassIndex(), KT_OBJECT_EFF::ASPECT);
             EXPECT_EQ(o.Effects[1]->ClassIndex(), KT_OBJECT_EFF::RASX);
         })},
        {"player MAXSPEED kept within 0..7, MAXOPTION within 0..8", Make<KT_PLAYER>(),
         [](KT_NODE& n) {
             // Both values are above their caps, so each reads its upper bound: MAXSPEED 9 becomes
             // 7 and MAXOPTION 12 becomes 8.
             n.WriteInt("MAXSPEED", 9);
             n.WriteInt("MAXOPTION", 12);
         },
         Expect<KT_PLAYER>([](KT_PLAYER& p) {
             EXPECT_EQ(p.MAXSPEED, 7);
             EXPECT_EQ(p.MAXOPTION, 8);
         })},
        {"player negative MAXSPEED and MAXOPTION read 0", Make<KT_PLAYER>(),
         [](KT_NODE& n) {
             // The check ORs the two fields, which gives 0 only when both read 0.
             n.WriteInt("MAXSPEED", -2);
             n.WriteInt("MAXOPTION", -1);
         },
         Expect<KT_PLAYER>([](KT_PLAYER& p) { EXPECT_EQ(p.MAXSPEED | p.MAXOPTION, 0); })},
        {"player BUTTON pad codes outside 0..18 read 0", Make<KT_PLAYER>(),
         [](KT_NODE& n) {
             // 19 is one past the highest accepted code and -1 is one below 0, so both read 0. 18
             // is kept, which shows the upper bound is inclusive.
             n.WriteInt("BUTTON00", 19);
             n.WriteInt("BUTTON01", -1);
             n.WriteInt("BUTTON02", 18);
         },
         Expect<KT_PLAYER>([](KT_PLAYER& p) {
             EXPECT_EQ(p.BUTTON[0], 0);
             EXPECT_EQ(p.BUTTON[1], 0);
             EXPECT_EQ(p.BUTTON[2], 18);
         })},
        {"option MOVEDELAY kept within 0..255", Make<KT_PLAYER>(),
         [](KT_NODE& n) {
             // 300 is cut to 255. The second option is written straight as OPTION 1 to show -4
             // reading 0.
             PlayerOption0(n, "MOVEDELAY", 300);
             n.CreateIndexedChild("OPTION", 1)->WriteInt("MOVEDELAY", -4);
         },
         Expect<KT_PLAYER>([](KT_PLAYER& p) {
             EXPECT_EQ(p.Options[0].MOVEDELAY, 255);
             EXPECT_EQ(p.Options[1].MOVEDELAY, 0);
         })},
        {"option SWITCHNUM 0 or less reads 4", Make<KT_PLAYER>(),
         [](KT_NODE& n) { PlayerOption0(n, "SWITCHNUM", -2); },
         Expect<KT_PLAYER>([](KT_PLAYER& p) { EXPECT_EQ(p.Options[0].SWITCHNUM, 4); })},
        {"weapon of a KIND outside 0..4 is dropped", Make<KT_PLAYER>(),
         [](KT_NODE& n) {
             // WEAPONNUM ends at 3, but KIND 5 and -1 are dropped. The only weapon kept is the
             // KIND 4 one, stored third, and it moves to position 0.
             Weapon(n, 5, 1, {});
             Weapon(n, -1, 1, {});
             Weapon(n, 4, 1, {});
         },
         Expect<KT_PLAYER>([](KT_PLAYER& p) {
             ASSERT_EQ(p.Weapons.size(), 1u);
             EXPECT_EQ(p.Weapons[0].KIND, 4);
         })},
        {"weapon MAXPOWER kept within 0..7; bullets of a level outside 0..7 dropped; GAUGESEL outside 0..3 "
         "reads 0",
         Make<KT_PLAYER>(),
         [](KT_NODE& n) {
             // MAXPOWER 9 reads 7. Levels 8 and -1 drop, leaving {7, 4} and {0, -2} in stored
             // order, and their GAUGESEL values 4 and -2 both fall outside 0..3 and read 0.
             Weapon(n, 0, 9, {{8, 1}, {7, 4}, {-1, 0}, {0, -2}});
         },
         Expect<KT_PLAYER>([](KT_PLAYER& p) {
             ASSERT_EQ(p.Weapons.size(), 1u);
             EXPECT_EQ(p.Weapons[0].MAXPOWER, 7);
             ASSERT_EQ(p.Weapons[0].Bullets.size(), 2u);
             EXPECT_EQ(p.Weapons[0].Bullets[0].LEVEL, 7);
             EXPECT_EQ(p.Weapons[0].Bullets[0].GAUGESEL, 0);
             EXPECT_EQ(p.Weapons[0].Bullets[1].GAUGESEL, 0);
         })},
        {"layout part of an INDEX outside 0..13 is skipped", Make<KT_LAYOUT>(),
         [](KT_NODE& n) {
             // PARTSNUM says 3, but INDEX 14 and -1 are outside the range. Only the INDEX 4 part
             // remains, and it reads as the SCORE class.
             n.WriteInt("PARTSNUM", 3);
             n.CreateIndexedChild("PARTS", 0)->WriteInt("INDEX", 14);
             n.CreateIndexedChild("PARTS", 1)->WriteInt("INDEX", 4);
             n.CreateIndexedChild("PARTS", 2)->WriteInt("INDEX", -1);
         },
         Expect<KT_LAYOUT>([](KT_LAYOUT& l) {
             ASSERT_EQ(l.Parts.size(), 1u);
             EXPECT_EQ(l.Parts[0]->ClassIndex(), KT_LAYOUT_PARTS::SCORE);
         })},
        {"shop items are not read back (the stored form has no count)", Make<KT_LAYOUT>(),
         [](KT_NODE& n) {
             n.WriteInt("PARTSNUM", 1);
             KT_NODE& p = *n.CreateIndexedChild("PARTS", 0);
             p.WriteInt("INDEX", KT_LAYOUT_PARTS::SHOPITEM);
             // ITEM00 and COST00 are stored, yet the check expects an empty Items list, so the
             // reader builds no shop items from these keys.
             p.WriteInt("ITEM00", 5);
             p.WriteInt("COST00", 100);
         },
         Expect<KT_LAYOUT>([](KT_LAYOUT& l) {
             ASSERT_EQ(l.Parts.size(), 1u);
             EXPECT_TRUE(static_cast<KT_LAYOUT_SHOPITEM&>(*l.Parts[0]).Items.empty());
         })},
        {"ranking part with VERSION 1 takes the defaults", Make<KT_LAYOUT>(),
         [](KT_NODE& n) {
             n.WriteInt("PARTSNUM", 1);
             KT_NODE& p = *n.CreateIndexedChild("PARTS", 0);
             p.WriteInt("INDEX", KT_LAYOUT_PARTS::RANKING);
             p.WriteInt("VERSION", 1);
             // DISPNUM is written as 3 so that reading 10 shows the stored value was replaced, not
             // simply left unread.
             p.WriteInt("DISPNUM", 3);
             p.WriteInt("RECTX", 9);
             p.WriteBool("NODEFAULT", true);
         },
         Expect<KT_LAYOUT>([](KT_LAYOUT& l) {
             const auto& r = static_cast<KT_LAYOUT_RANKING&>(*l.Parts[0]);
             EXPECT_EQ(r.DISPNUM, 10);
             EXPECT_EQ(r.RECTX, 9);     // the base keys stay
             EXPECT_TRUE(r.NODEFAULT);  // Reset leaves NODEFAULT
         })},
        {"scroll SPLITSIZE below 16 reads 258", Make<KT_SCROLL>(),
         [](KT_NODE& n) { n.WriteInt("SPLITSIZE", 8); },
         Expect<KT_SCROLL>([](KT_SCROLL& s) { EXPECT_EQ(s.SPLITSIZE, 258); })},
        {"scroll ALLSIZE rounds up to whole 8 x 8 blocks; SIZE stays within it", Make<KT_SCROLL>(),
         [](KT_NODE& n) {
             // ALLSIZEX 20 rounds up to 24 (three 8-wide blocks) and ALLSIZEY 1 rounds up to 8.
             // SIZEX 30 is then cut to the rounded width 24, and SIZEY -5 is cut to 0.
             n.WriteInt("ALLSIZEX", 20);
             n.WriteInt("ALLSIZEY", 1);
             n.WriteInt("SIZEX", 30);
             n.WriteInt("SIZEY", -5);
         },
         Expect<KT_SCROLL>([](KT_SCROLL& s) {
             EXPECT_EQ(s.AllSizeX, 24);
             EXPECT_EQ(s.AllSizeY, 8);
             EXPECT_TRUE(s.TIPDATA.empty());  // no tile data: nothing is taken for the 24 x 8 tiles
             // In 8 x 8 block order, (23, 7) is block 2 at offset 7 x 8 + 7 = 63, giving 2 x 64 +
             // 63 = 191, the last of 192 cells. The index comes from the sizes alone, with TIPDATA
             // empty.
             EXPECT_EQ(s.TileIndex(23, 7), 24 * 8 - 1);
             EXPECT_EQ(s.SIZEX, 24);
             EXPECT_EQ(s.SIZEY, 0);
         })},
        {"scroll size negative or too large reads 0 x 0", Make<KT_SCROLL>(),
         [](KT_NODE& n) {
             // 2000000000 on each side is rejected as too large. Both sizes and SIZEX read 0, and
             // the check ORs the three values.
             n.WriteInt("ALLSIZEX", 2000000000);
             n.WriteInt("ALLSIZEY", 2000000000);
             n.WriteInt("SIZEX", 10);
         },
         Expect<KT_SCROLL>([](KT_SCROLL& s) {
             EXPECT_EQ(s.AllSizeX | s.AllSizeY | s.SIZEX, 0);
             EXPECT_TRUE(s.TIPDATA.empty());
         })},
        {"script sheet without commands is stored as NOTHING and has no cells in the player",
         Make<KT_SCRIPT>(),
         [](KT_NODE& n) {
             n.WriteInt("VER", 3);
             KT_NODE& s = *n.CreateIndexedChild("SHEET", 0);
             s.WriteInt("LOGICNUM", 16);
             s.WriteInt("GATEX", 0);
             // LOGICNUM claims 16 cells, but NOTHING makes the sheet read with none, so gate 0 has
             // no cell even at column 0.
             s.WriteInt("NOTHING", 1);
         },
         Expect<KT_SCRIPT>([](KT_SCRIPT& s) {
             EXPECT_TRUE(s.Sheet[0].Cells.empty());
             EXPECT_FALSE(s.Gate[0].HasCell());
         })},
        {"script LOGICNUM below 0 reads 0", Make<KT_SCRIPT>(),
         [](KT_NODE& n) {
             n.WriteInt("VER", 3);
             // Only LOGICNUM is written on sheet 0, and -5 is raised to 0.
             n.CreateIndexedChild("SHEET", 0)->WriteInt("LOGICNUM", -5);
         },
         Expect<KT_SCRIPT>([](KT_SCRIPT& s) { EXPECT_EQ(s.Sheet[0].LOGICNUM, 0); })},
        {"script gate outside the sheet is no gate", Make<KT_SCRIPT>(),
         [](KT_NODE& n) {
             n.WriteInt("VER", 3);
             for (int i = 0; i < 3; ++i) {
                 KT_NODE& s = *n.CreateIndexedChild("SHEET", i);
                 s.WriteInt("LOGICNUM", 4);
                 s.WriteInt("SIZEX", 2);
                 s.WriteInt("SIZEY", 2);
                 // All three sheets are 2 x 2. The gates are (2, 0), (1, -1) and (1, 1), and only
                 // the last lies inside its sheet.
                 s.WriteInt("GATEX", i == 0 ? 2 : 1);
                 s.WriteInt("GATEY", i == 1 ? -1 : (i == 2 ? 1 : 0));
                 s.CreateIndexedChild("LOGIC", 0)->WriteInt("GROUP", 3);
             }
         },
         Expect<KT_SCRIPT>([](KT_SCRIPT& s) {
             EXPECT_FALSE(s.Gate[0].HasCell());  // column 2 of a 2-wide sheet
             EXPECT_FALSE(s.Gate[1].HasCell());  // row -1
             EXPECT_TRUE(s.Gate[2].HasCell());
             // Cell is the gate's position as an index into the sheet: row 1 x width 2 + column 1
             // = 3. It does not come from the GROUP 3 stored in logic 0.
             EXPECT_EQ(s.Gate[2].Cell, 3);
         })},
        {"stage PLACENUM makes events only for the stored placements", Make<KT_STAGE>(),
         [](KT_NODE& n) {
             n.WriteInt("VERSION", 1);
             // PLACENUM claims 65536 entries, but only PLACE 3 exists, and the reader makes a
             // single event for it instead of one per claimed entry.
             n.WriteInt("PLACENUM", 65536);
             n.CreateIndexedChild("PLACE", 3)->WriteInt("TIME", 9);
         },
         Expect<KT_STAGE>([](KT_STAGE& s) {
             ASSERT_EQ(s.Events.size(), 1u);
             EXPECT_EQ(s.Events[0]->TIME, 9);
         })},
        {"scroll ALLSIZE 8192 x 8192 with one stored tile takes memory for that tile only", Make<KT_SCROLL>(),
         [](KT_NODE& n) {
             // 8192 x 8192 is 67108864 cells. With four bytes of TIPDATA, the reader stores one
             // entry, and cells past it read as not present.
             n.WriteInt("ALLSIZEX", 8192);
             n.WriteInt("ALLSIZEY", 8192);
             n.WriteInt("SIZEX", 8192);
             n.WriteInt("SIZEY", 8192);
             const uint8_t tile[4] = {1, 0, 0, 0};
             n.WriteArray("TIPDATA", tile, 4);
         },
         Expect<KT_SCROLL>([](KT_SCROLL& s) {
             EXPECT_EQ(s.AllSizeX, 8192);
             EXPECT_EQ(s.TIPDATA.size(), 1u);
             EXPECT_TRUE(s.TileAt(0, 0).Present());
             EXPECT_FALSE(s.TileAt(8191, 8191).Present());
         })},
        {"stage placement VER is written as 1", Make<KT_STAGE>(),
         [](KT_NODE& n) {
             n.WriteInt("VERSION", 1);
             n.WriteInt("PLACENUM", 1);
             // The placement is stored with VER 7. The check then writes the read record into a
             // fresh node and reads PLACE 0 back with a default of 0, so a missing key would fail
             // the check rather than pass as 1.
             n.CreateIndexedChild("PLACE", 0)->WriteInt("VER", 7);
         },
         Expect<KT_STAGE>([](KT_STAGE& s) {
             KT_NODE out;
             // out follows the same Init, use, Free pairing as the nodes in EveryRule.
             out.Init();
             s.Write(out);
             EXPECT_EQ(out.FindIndexedChild("PLACE", 0)->ReadInt("VER", 0), 1);
             EXPECT_EQ(s.Events[0]->VER, 1);
             out.Free();
         })},
    };
    return rules;
}

}  // namespace

TEST(RecordNormalise, EveryRule) {
    for (const Rule& rule : Rules()) {
        // Each pass builds its own stored node, parsed node and record, so no rule can see another
        // rule's keys.
        SCOPED_TRACE(rule.what);
        KT_NODE stored;
        stored.Init();
        rule.store(stored);
        std::vector<uint8_t> buffer;
        KT_NODE parsed;
        // The reader is given the node rebuilt by Reparse from stored, not stored itself, so the
        // rules also pass through the stored byte form.
        projecttest::Reparse(stored, buffer, parsed);
        std::unique_ptr<KT_MNG> record = rule.make();
        record->Read(parsed);
        rule.expect(*record);
        // An ASSERT failing inside a check returns only from the check lambda, so these frees
        // still run and the loop moves on to the next rule.
        parsed.Free();
        stored.Free();
    }
}

// Reads directly from the stored node. 10 bytes hold two whole 4-byte tiles, and the 2 bytes left
// over are ignored.
TEST(RecordNormalise, ScrollShorterTileDataFillsTheFirstTilesOnly) {
    KT_NODE stored;
    stored.Init();
    stored.WriteInt("ALLSIZEX", 8);
    stored.WriteInt("ALLSIZEY", 8);
    stored.WriteInt("SIZEX", 8);
    stored.WriteInt("SIZEY", 8);
    stored.WriteInt("TIPSIZEX", 32);
    stored.WriteInt("TIPSIZEY", 32);
    const uint8_t bytes[10] = {1,    0,    0,    0, 0xFF,
                               0xFF, 0xFF, 0xFF, 7, 7};  // two whole tiles and two stray bytes
    stored.WriteArray("TIPDATA", bytes, 10);
    KT_SCROLL map;
    // Filling TIPDATA with 64 marker words beforehand shows that Read replaces the old tile data
    // instead of merging into it.
    map.TIPDATA.assign(64, 0xDEADBEEFu);
    map.Read(stored);
    ASSERT_EQ(map.TIPDATA.size(), 2u);  // the tiles the data holds; the rest read empty
    EXPECT_EQ(map.TIPDATA[0], 1u);
    EXPECT_EQ(map.TIPDATA[1], 0xFFFFFFFFu);
    // On an 8 x 8 map, (1, 0) is index 1, the second stored tile.
    EXPECT_EQ(map.TileAt(1, 0).Bits, 0xFFFFFFFFu);
    // A single block covers the whole map, so TileAt(i % 8, i / 8) walks index i. All 62 cells
    // past the data read 0.
    for (int32_t i = 2; i < 64; ++i) EXPECT_EQ(map.TileAt(i % 8, i / 8).Bits, 0u) << i;
    EXPECT_TRUE(map.SetTile(7, 7, 5u));  // writing a tile past the data makes room for it
    EXPECT_EQ(map.TileAt(7, 7).Bits, 5u);
    // (7, 7) is index 63. The cell just before it, index 62, still reads 0 after the write.
    EXPECT_EQ(map.TileAt(6, 7).Bits, 0u);
    EXPECT_TRUE(map.IsDrawable());
    stored.Free();
}

TEST(RecordNormalise, ScrollTileAddressingAndBounds) {
    auto map = KT_SCROLL::CreateNew();
    // The 32 in the formula is blocks per row, which makes the new map 256 wide. x 256 is
    // therefore the first column outside and gives -1, the same as x -1.
    EXPECT_EQ(map->TileIndex(9, 3), 89);  // (0 x 32 + 1) x 64 + 3 x 8 + 1
    EXPECT_EQ(map->TileIndex(-1, 0), -1);
    EXPECT_EQ(map->TileIndex(256, 0), -1);
    // Narrowing SIZEX to 20 leaves the stored width alone. The write at x 21 still succeeds, but
    // TileAt reports 0 there.
    map->SIZEX = 20;
    ASSERT_TRUE(map->SetTile(21, 0, 1u));
    EXPECT_EQ(map->TileAt(21, 0).Bits, 0u);  // stored, but outside the drawn size
    // The bits set at shifts 13, 19 and 25 are the only source of the values 5, 3 and 15, so
    // Column, Row and Shape each read their own field of the word.
    ASSERT_TRUE(map->SetTile(19, 0, 1u | 1u << 9 | 5u << 13 | 3u << 19 | 15u << 25));
    const KT_SCROLL_TIP t = map->TileAt(19, 0);
    EXPECT_TRUE(t.Present());
    EXPECT_EQ(t.Bank(), 1);
    EXPECT_EQ(t.Column(), 5);
    EXPECT_EQ(t.Row(), 3);
    EXPECT_EQ(t.Shape(), 15);
}
