// Items, the power-up panel and gauges: every item effect with normal, zero, negative and huge amounts,
// POWDIS in the field, the usability test (which changes nothing), the panel's cursor and button, the
// gauge limits with their effects in order, and items, hits and kills through the real collision pass.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/player/hn_player_fixture.h"

namespace {

using tess::test::PlayerPartsFixture;
using tess::test::RefTo;

// Builds an item with just one effect switched on and its amount set; every other entry keeps the
// default of HN_ITEM_EFFECTS. The effect id is cast to size_t, so only valid effect ids belong
// here.
HN_ITEM_EFFECTS Item(int32_t effect, int32_t amount) {
    HN_ITEM_EFFECTS item;
    item.Enabled[static_cast<size_t>(effect)] = true;
    item.Param[static_cast<size_t>(effect)] = amount;
    return item;
}

// A started player with three main weapons and a sub weapon, MAXPOWER 5, MAXSPEED 7, gauges 0 and 1
// (MAX 100), an inactive option and three panel entries.
struct ItemFixture : PlayerPartsFixture {
    // Stays null when the fixture is built with start false. The collision test then fills the
    // record itself and calls Start with a position of its own.
    HN_PLAYER* p = nullptr;
    explicit ItemFixture(bool start = true) {
        record->MAXPOWER = 5;
        record->MAXSPEED = 7;
        KT_PLAYER_WEAPON w;
        w.KIND = KT_PLAYER_WEAPON::KIND_MAIN;
        w.MAXPOWER = 3;
        KT_PLAYER_WEAPON sub = w;
        sub.KIND = KT_PLAYER_WEAPON::KIND_SUB;
        // The three main weapons are ids 0 to 2, so a main-weapon amount of 3 is past the row. The
        // sub weapon sits last in the list.
        record->Weapons = {w, w, w, sub};
        // Three panel entries make the cursor effect wrap modulo 3. For example, 0 - 1 gives 2,
        // and 2 + INT32_MAX gives 0, because INT32_MAX leaves remainder 1.
        record->Pows.resize(3);
        record->Gauges[0].ENABLED = record->Gauges[1].ENABLED = true;
        // Gauge 2 is left disabled here; the gauge tests switch it on themselves. MAX 100 is the
        // ceiling that the "gauge huge" case reaches.
        record->Gauges[0].MAX = record->Gauges[1].MAX = 100;
        // One option slot that starts inactive, so ActiveOptionCount begins at 0 and an options
        // item has room to add one.
        record->MAXOPTION = 1;
        Option(0, 0, 0, 0);  // inactive
        if (start) p = Start();
    }
};

TEST(HnItem, EachEffectWithNormalZeroNegativeAndHugeAmounts) {
    struct Case {
        std::string name;
        int32_t effect, before, amount, after;
        // Returns a reference, so one accessor both writes the value before the item and reads it
        // afterwards.
        std::function<int32_t&(HN_PLAYER&)> field;
    };
    auto score = [](HN_PLAYER& p) -> int32_t& { return p.Score; };
    auto lives = [](HN_PLAYER& p) -> int32_t& { return p.Lives; };
    auto bombs = [](HN_PLAYER& p) -> int32_t& { return p.Bombs; };
    auto money = [](HN_PLAYER& p) -> int32_t& { return p.Money; };
    auto life = [](HN_PLAYER& p) -> int32_t& { return p.Ship->Life; };
    auto power = [](HN_PLAYER& p) -> int32_t& { return p.BasePower; };
    auto speed = [](HN_PLAYER& p) -> int32_t& { return p.SpeedLevel; };
    auto cursor = [](HN_PLAYER& p) -> int32_t& { return p.PowCursor; };
    auto gauge0 = [](HN_PLAYER& p) -> int32_t& { return p.Gauge[0]; };
    auto main = [](HN_PLAYER& p) -> int32_t& { return p.Weapons[0].Current; };
    // Counters are clamped to the range 0 to INT32_MAX instead of wrapping. Life stops at MaxLife,
    // which is 10 here, base power at MAXPOWER 5 and speed at MAXSPEED 7. The cursor moves around
    // the three entries, and -1 + 1 lands on entry 0.
    const Case cases[] = {
        {"score", ITEM_SCORE, 100, 50, 150, score},
        {"score 0", ITEM_SCORE, 100, 0, 100, score},
        {"score below 0", ITEM_SCORE, 100, -500, 0, score},
        {"score huge", ITEM_SCORE, 2000000000, 500000000, INT32_MAX, score},  // never wraps to 0
        {"score most negative", ITEM_SCORE, INT32_MAX, INT32_MIN, 0, score},
        {"lives", ITEM_LIVES, 2, -5, 0, lives},
        {"lives huge", ITEM_LIVES, 2, INT32_MAX, INT32_MAX, lives},
        {"bombs", ITEM_BOMBS, 3, 2, 5, bombs},
        {"bombs below 0", ITEM_BOMBS, 3, INT32_MIN, 0, bombs},
        {"money", ITEM_MONEY, 10, 0, 10, money},
        {"money huge", ITEM_MONEY, INT32_MAX, 1, INT32_MAX, money},
        {"life", ITEM_LIFE, 4, 3, 7, life},
        {"life at most MaxLife", ITEM_LIFE, 4, INT32_MAX, 10, life},
        {"life not below 0", ITEM_LIFE, 4, -100, 0, life},
        {"life 0", ITEM_LIFE, 4, 0, 4, life},
        {"base power", ITEM_BASE_POWER, 0, 3, 3, power},
        {"base power at most MAXPOWER", ITEM_BASE_POWER, 4, INT32_MAX, 5, power},
        {"base power not below 0", ITEM_BASE_POWER, 2, -3, 0, power},
        {"base power full", ITEM_BASE_POWER, 5, 1, 5, power},
        {"speed down", ITEM_SPEED_XP, 1, -3, 0, speed},
        {"speed up", ITEM_SPEED_XP, 6, 3, 7, speed},
        {"speed huge", ITEM_SPEED_XP, 6, INT32_MAX, 7, speed},
        {"cursor from none", ITEM_PANEL_CURSOR, -1, 1, 0, cursor},
        {"cursor back", ITEM_PANEL_CURSOR, 0, -1, 2, cursor},
        {"cursor far back", ITEM_PANEL_CURSOR, 1, -7, 0, cursor},
        {"cursor most negative", ITEM_PANEL_CURSOR, 0, INT32_MIN, 1, cursor},
        {"cursor huge", ITEM_PANEL_CURSOR, 2, INT32_MAX, 0, cursor},
        {"gauge", ITEM_GAUGE, 10, 5, 15, gauge0},
        {"gauge below 0", ITEM_GAUGE, 10, -50, 0, gauge0},
        {"gauge huge", ITEM_GAUGE, 10, INT32_MAX, 100, gauge0},
        {"main weapon", ITEM_MAIN_WEAPON, 0, 2, 2, main},
        {"main weapon past the row", ITEM_MAIN_WEAPON, 1, 3, 1, main},
        {"main weapon negative", ITEM_MAIN_WEAPON, 1, -1, 1, main},
        {"ammo does nothing", ITEM_AMMO, 100, 50, 100, score},
    };
    // Each case gets a fresh fixture, so no case sees what an earlier case changed.
    for (const Case& c : cases) {
        ItemFixture f;
        ASSERT_NE(f.p, nullptr);
        // The starting main weapon is selected through the player's own NextWeapon call, while
        // every other case writes its field directly.
        if (c.effect == ITEM_MAIN_WEAPON)
            f.p->NextWeapon(0, c.before, false);
        else
            c.field(*f.p) = c.before;
        // Kept so the life cases can check that draining life through an item costs no life.
        const int32_t livesBefore = f.p->Lives;
        // The second argument picks the gauge and the third says the item was picked up; the
        // POWDIS and gauge tests below depend on both.
        f.p->ApplyItem(Item(c.effect, c.amount), 0, true);
        EXPECT_EQ(c.field(*f.p), c.after) << c.name;
        if (c.effect == ITEM_LIFE) {
            // Life taken to 0 by an item loses no ship: only a hit does.
            EXPECT_EQ(f.p->Lives, livesBefore) << c.name;
            EXPECT_EQ(f.world->GameOverActive, 0);
            EXPECT_FALSE(f.p->Ship->HasState(ST_DESTROYED));
        }
    }
}

TEST(HnItem, GaugeEffectNamesItsGaugeFromZeroAndLifeNeedsAShip) {
    ItemFixture f;
    ASSERT_NE(f.p, nullptr);
    // Gauge 1 is addressed by the index 1, so gauge numbers count from zero.
    f.p->ApplyItem(Item(ITEM_GAUGE, 7), 1, true);
    EXPECT_EQ(f.p->Gauge[0], 0);
    EXPECT_EQ(f.p->Gauge[1], 7);
    // The indices -1, 3 and INT32_MAX fall outside the three gauges, so each of these calls is
    // ignored.
    for (const int32_t bad : {-1, 3, INT32_MAX}) f.p->ApplyItem(Item(ITEM_GAUGE, 7), bad, true);
    EXPECT_EQ(f.p->Gauge, (std::array<int32_t, 3>{0, 7, 0}));
    // With no ship the life effect is skipped, and the score effect in the same kind of call still
    // lands.
    f.p->Ship = nullptr;
    f.p->ApplyItem(Item(ITEM_LIFE, 5), 0, true);  // nothing to heal, nothing breaks
    f.p->ApplyItem(Item(ITEM_SCORE, 5), 0, true);
    EXPECT_EQ(f.p->Score, 5);
}

// With POWDIS set, a picked-up item changes only score, lives, bombs, money, the panel cursor and
// the gauge. An item that was not picked up applies every effect.
TEST(HnItem, PowdisInTheFieldKeepsOnlyCountersCursorAndGauge) {
    for (const bool pickedUp : {true, false}) {
        ItemFixture f;
        ASSERT_NE(f.p, nullptr);
        f.record->POWDIS = true;
        f.p->Ship->Life = 1;
        HN_ITEM_EFFECTS all;
        // Every effect is switched on with amount 1. The main-weapon effect therefore selects
        // weapon 1, and the experience raises that weapon's level to 1.
        all.Enabled.fill(true);
        all.Param.fill(1);
        f.p->ApplyItem(all, 0, pickedUp);
        EXPECT_EQ(f.p->Score, 1);
        // Lives 3 and Bombs 4 are the fixture's starting counts plus the amount 1, under both
        // pickup modes.
        EXPECT_EQ(f.p->Lives, 3);
        EXPECT_EQ(f.p->Bombs, 4);
        EXPECT_EQ(f.p->Money, 1);
        EXPECT_EQ(f.p->PowCursor, 0);
        EXPECT_EQ(f.p->Gauge[0], 1);
        // 0 when the item was picked up, so the other effects were blocked; 1 when it was not, so
        // each of them moved by one.
        const int32_t changed = pickedUp ? 0 : 1;
        EXPECT_EQ(f.p->Weapons[0].Current, changed);
        EXPECT_EQ(f.p->Weapons[0].Levels[changed], changed);
        EXPECT_EQ(f.p->SpeedLevel, changed);
        EXPECT_EQ(f.p->BasePower, changed);
        EXPECT_EQ(f.p->Ship->Life, 1 + changed);
        EXPECT_EQ(f.p->ActiveOptionCount(), changed);
    }
}

TEST(HnItem, CanUseItemAnswersWithoutChangingAnything) {
    struct Case {
        std::string name;
        HN_ITEM_EFFECTS item;
        bool usable;       // POWERUPTYPE 1
        bool usableType0;  // POWERUPTYPE 0
        std::function<void(HN_PLAYER&)> setup;
    };
    auto nothing = [](HN_PLAYER&) {};
    auto fullSpeed = [](HN_PLAYER& p) { p.SpeedLevel = 7; };
    auto fullLife = [](HN_PLAYER& p) { p.Ship->Life = p.MaxLife; };
    auto oneOption = [](HN_PLAYER& p) { p.AddOptions(1); };
    // Level 3 is the MAXPOWER of each main weapon, so this fills all three.
    auto mainMaxed = [](HN_PLAYER& p) {
        for (int32_t j = 0; j < 3; ++j) p.Weapons[0].Levels[j] = 3;
    };
    auto allMaxed = [&](HN_PLAYER& p) {
        mainMaxed(p);
        // Also fills level 0 of Weapons[1], so no weapon has experience left to gain.
        p.Weapons[1].Levels[0] = 3;
    };
    // A switch to the weapon already selected: only the experience can change anything.
    HN_ITEM_EFFECTS mainXp = Item(ITEM_MAIN_WEAPON, 0);
    // The parameter of ITEM_WEAPON_XP is left at its default. The table shows this item usable
    // only under POWERUPTYPE 0 once the main weapons are full.
    mainXp.Enabled[ITEM_WEAPON_XP] = true;
    const Case cases[] = {
        {"nothing enabled", HN_ITEM_EFFECTS{}, false, false, nothing},
        {"ammo only", Item(ITEM_AMMO, 5), false, false, nothing},
        {"score, even 0", Item(ITEM_SCORE, 0), true, true, nothing},
        {"gauge", Item(ITEM_GAUGE, -1), true, true, nothing},
        {"cursor", Item(ITEM_PANEL_CURSOR, 1), true, true, nothing},
        {"speed up", Item(ITEM_SPEED_XP, 1), true, true, nothing},
        {"speed up at the top", Item(ITEM_SPEED_XP, 1), false, false, fullSpeed},
        {"speed down at 0", Item(ITEM_SPEED_XP, -1), false, false, nothing},
        {"speed down", Item(ITEM_SPEED_XP, -1), true, true, fullSpeed},
        {"life", Item(ITEM_LIFE, 1), true, true, nothing},
        {"life when full", Item(ITEM_LIFE, 1), false, false, fullLife},
        {"base power", Item(ITEM_BASE_POWER, 0), true, true, nothing},
        {"an option more", Item(ITEM_OPTIONS, 1), true, true, nothing},
        {"an option less, none active", Item(ITEM_OPTIONS, -1), false, false, nothing},
        {"an option less", Item(ITEM_OPTIONS, -1), true, true, oneOption},
        {"an option more, all active", Item(ITEM_OPTIONS, 1), false, false, oneOption},
        {"no options", Item(ITEM_OPTIONS, 0), false, false, nothing},
        {"another main weapon", Item(ITEM_MAIN_WEAPON, 1), true, true, nothing},
        {"the current main weapon", Item(ITEM_MAIN_WEAPON, 0), false, false, nothing},
        {"a main weapon past the row", Item(ITEM_MAIN_WEAPON, 3), false, false, nothing},
        {"a bomb of an empty row", Item(ITEM_BOMB, 0), false, false, nothing},
        {"experience", Item(ITEM_WEAPON_XP, 1), true, true, nothing},
        {"experience, all maxed", Item(ITEM_WEAPON_XP, 1), false, false, allMaxed},
        {"lost experience, all maxed", Item(ITEM_WEAPON_XP, -1), true, true, allMaxed},
        {"experience for the main weapons only", mainXp, false, true, mainMaxed},
        {"experience for the sub weapon", Item(ITEM_WEAPON_XP, 0), true, true, mainMaxed},
    };
    // Every case runs under POWERUPTYPE 1 first and then under POWERUPTYPE 0.
    for (const bool type0 : {false, true}) {
        for (const Case& c : cases) {
            ItemFixture f;
            ASSERT_NE(f.p, nullptr);
            f.record->POWERUPTYPE = type0 ? 0 : 1;
            // Life 5 sits below MaxLife, so a life item stays usable unless the fullLife setup
            // fills it.
            f.p->Ship->Life = 5;
            c.setup(*f.p);
            // Byte copies of the player and the ship are taken after setup and before the query.
            // Together with the live object count they show the call changed nothing.
            std::vector<unsigned char> player(sizeof(HN_PLAYER)), ship(sizeof(HN_OBJECT));
            std::memcpy(player.data(), static_cast<const void*>(f.p), sizeof(HN_PLAYER));
            std::memcpy(ship.data(), static_cast<const void*>(f.p->Ship), sizeof(HN_OBJECT));
            const int32_t live = f.world->LiveCount();
            const bool usable = f.p->CanUseItem(c.item);
            EXPECT_EQ(usable, type0 ? c.usableType0 : c.usable) << c.name << " type0 " << type0;
            EXPECT_EQ(std::memcmp(player.data(), static_cast<const void*>(f.p), sizeof(HN_PLAYER)), 0)
                << c.name;
            EXPECT_EQ(std::memcmp(ship.data(), static_cast<const void*>(f.p->Ship), sizeof(HN_OBJECT)), 0);
            EXPECT_EQ(f.world->LiveCount(), live);
        }
    }
    ItemFixture f;
    ASSERT_NE(f.p, nullptr);
    f.p->Ship = nullptr;
    // Without a ship no item counts as usable, not even a plain score.
    EXPECT_FALSE(f.p->CanUseItem(Item(ITEM_SCORE, 1)));
}

TEST(HnItem, PanelButtonUsesTheSelectedEntryAndClearsTheCursor) {
    ItemFixture f;
    ASSERT_NE(f.p, nullptr);
    // A top speed of 2 lets entry 0, which raises speed by 1, be used exactly twice.
    f.record->MAXSPEED = 2;
    f.record->Pows[0].ITEM_ENABLED[ITEM_SPEED_XP] = true;
    f.record->Pows[0].ITEM_PARAM[ITEM_SPEED_XP] = 1;
    f.record->Pows[1].ITEM_ENABLED[ITEM_PANEL_CURSOR] = true;
    f.record->Pows[1].ITEM_PARAM[ITEM_PANEL_CURSOR] = 1;
    f.record->Pows[1].ITEM_ENABLED[ITEM_GAUGE] = true;
    f.record->Pows[1].ITEM_PARAM[ITEM_GAUGE] = 9;
    // ITEMGAUGE sends entry 1's gauge effect to gauge 1, as the Gauge[1] value of 9 below shows.
    f.record->Pows[1].ITEMGAUGE = 1;
    // Button 13 is the panel button. A press acts only on the step it goes down, so an empty Step
    // between presses releases it.
    const uint32_t panel = PlayerPartsFixture::Button(13);
    f.Step(panel);  // no entry selected: nothing
    EXPECT_EQ(f.p->SpeedLevel, 0);
    // The cursor starts at -1, meaning no entry is selected; one step forward lands on entry 0.
    f.p->ApplyItem(Item(ITEM_PANEL_CURSOR, 1), 0, true);
    EXPECT_EQ(f.p->PowCursor, 0);
    f.Step();
    f.Step(panel);
    EXPECT_EQ(f.p->SpeedLevel, 1);
    EXPECT_EQ(f.p->PowCursor, -1);
    f.p->PowCursor = 0;
    f.Step(panel);  // held, not newly pressed
    EXPECT_EQ(f.p->SpeedLevel, 1);
    f.Step();
    f.Step(panel);
    EXPECT_EQ(f.p->SpeedLevel, 2);
    // At the top speed the entry cannot be used: the press changes nothing.
    f.p->PowCursor = 0;
    // Speed is already 2, the top, so the press below must leave the cursor where it is.
    EXPECT_FALSE(f.world->FirstPlayerCanUseItem(f.record->Pows[0]));
    f.Step();
    f.Step(panel);
    EXPECT_EQ(f.p->PowCursor, 0);
    // An entry's own cursor step is overruled: using an entry always clears the cursor.
    f.p->PowCursor = 1;
    f.Step();
    f.Step(panel);
    EXPECT_EQ(f.p->PowCursor, -1);
    EXPECT_EQ(f.p->Gauge[1], 9);
    // A cursor written from outside the panel selects nothing.
    for (const int32_t bad : {3, INT32_MAX, -7}) {
        f.p->PowCursor = bad;
        f.Step();
        f.Step(panel);
        EXPECT_EQ(f.p->PowCursor, bad);
    }
}

// Effects at an end fire when a change reaches that end, or while the gauge stays there only if
// ENABLEDMAX or ENABLEDMIN is set. For example, 95 + 10 is clamped to 100 and fires once.
TEST(HnGauge, LimitsAndTheirEffectsInOrder) {
    struct Case {
        std::string name;
        int32_t max, before, amount, after;
        bool enabledMax, enabledMin;
        int32_t bombs, combo;  // from 0 bombs and combo 5
    };
    // At the maximum: one bomb, combo + 1; at 0: combo reset.
    const Case cases[] = {
        {"reaches the maximum", 100, 95, 10, 100, false, false, 1, 6},
        {"stays at the maximum", 100, 100, 10, 100, false, false, 0, 5},
        {"stays at the maximum, ENABLEDMAX", 100, 100, 10, 100, true, false, 1, 6},
        {"reaches 0", 100, 5, -10, 0, false, false, 0, 0},
        {"stays at 0", 100, 0, -1, 0, false, false, 0, 5},
        {"stays at 0, ENABLEDMIN", 100, 0, -1, 0, false, true, 0, 0},
        {"in between", 100, 50, 1, 51, true, true, 0, 5},
        {"no change", 100, 0, 0, 0, true, true, 0, 5},
        {"MAX 0: both ends in one call, maximum first", 0, 0, 1, 0, true, true, 1, 0},
        {"MAX below 0 counts as 0", -20, 0, 5, 0, false, false, 0, 5},
        {"huge", INT32_MAX, INT32_MAX - 1, INT32_MAX, INT32_MAX, false, false, 1, 6},
        {"most negative", INT32_MAX, 1, INT32_MIN, 0, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        ItemFixture f;
        ASSERT_NE(f.p, nullptr);
        KT_PLAYER_GAUGE& g = f.record->Gauges[2];
        g.ENABLED = true;
        g.MAX = c.max;
        g.ENABLEDMAX = c.enabledMax;
        g.ENABLEDMIN = c.enabledMin;
        // These flags give one bomb and combo + 1 at the maximum and a combo reset at 0, which is
        // what each case's bombs and combo expect.
        g.EFFECT[1] = g.EFFECT[2] = true;
        g.MINEFFECT[5] = true;
        f.p->Gauge[2] = c.before;
        f.p->Bombs = 0;
        f.p->Combo = 5;
        // Gauge 2 is disabled in the fixture, so this test switches it on above before adding.
        f.p->AddXp(2, c.amount);
        EXPECT_EQ(f.p->Gauge[2], c.after) << c.name;
        EXPECT_EQ(f.p->Bombs, c.bombs) << c.name;
        EXPECT_EQ(f.p->Combo, c.combo) << c.name;
    }
}

TEST(HnGauge, EffectsEmptyFlashAndSpawnAndBadGauges) {
    ItemFixture f;
    ASSERT_NE(f.p, nullptr);
    KT_OBJECT* flash = f.Template(0, 1, 0);
    KT_OBJECT* helper = f.Template(0, 1, 0);
    KT_PLAYER_GAUGE& g = f.record->Gauges[0];
    g.MAX = 10;
    g.EFFECT.fill(true);  // bomb, combo + 1, combo reset, flash, spawn, then empty
    g.OBJGUID = RefTo(helper);
    g.MINEFFECT[3] = true;
    g.MINOBJGUID = RefTo(flash);
    f.p->Combo = 3;
    // The bomb effect at the maximum leaves INT32_MAX as it is instead of wrapping.
    f.p->Bombs = INT32_MAX;
    const int32_t live = f.world->LiveCount();
    f.p->AddXp(0, 10);
    EXPECT_EQ(f.p->Gauge[0], 0);  // emptied: the 0 effects belong to changes, not to this
    EXPECT_EQ(f.p->Bombs, INT32_MAX);
    EXPECT_EQ(f.p->Combo, 0);  // + 1, then reset
    EXPECT_EQ(f.world->FlashRequest, 1);
    // The flash at the maximum uses OBJGUID, while the one at 0 uses MINOBJGUID, as checked below.
    EXPECT_EQ(f.world->FlashObject, helper);
    // Exactly one object is added: the helper spawned by the maximum's spawn effect, owned by this
    // player.
    ASSERT_EQ(f.world->LiveCount(), live + 1);
    const HN_OBJECT* spawned = f.world->Objects[f.world->Objects.Count - 1];
    EXPECT_EQ(spawned->pTemplate, helper);
    EXPECT_EQ(spawned->pPlayer, f.p);
    EXPECT_FLOAT_EQ(spawned->Local.x, 192.0f);
    EXPECT_FLOAT_EQ(spawned->Local.y, -16.0f);
    f.p->Gauge[0] = 4;
    // 4 - 4 reaches 0 through a change, so MINEFFECT[3] flashes the MINOBJGUID object.
    f.p->AddXp(0, -4);
    EXPECT_EQ(f.world->FlashObject, flash);
    // Bad gauge numbers and a disabled gauge change nothing.
    f.record->Gauges[2].ENABLED = false;
    // Gauge 2 is disabled and -1, 3 and INT32_MIN are out of range, so all three gauges stay 0.
    for (const int32_t bad : {-1, 2, 3, INT32_MIN}) f.p->AddXp(bad, 5);
    EXPECT_EQ(f.p->Gauge, (std::array<int32_t, 3>{0, 0, 0}));
}

TEST(HnGauge, StepOccasionsAndTheLostShip) {
    ItemFixture f;
    ASSERT_NE(f.p, nullptr);
    KT_PLAYER_GAUGE& g = f.record->Gauges[0];
    g.INCREMENT[0] = 1;    // every step
    g.INCREMENT[5] = -30;  // ship lost
    g.INCREMENT[6] = 10;   // main button held
    g.SUPPRESSDEC = true;
    f.Step();
    EXPECT_EQ(f.p->Gauge[0], 1);
    f.Step(PlayerPartsFixture::Button(0));
    // A held Button 0 adds the main-button 10 to the every-step 1, taking the gauge from 1 to 12.
    EXPECT_EQ(f.p->Gauge[0], 12);
    f.p->HitTimer = 2;  // a recent hit holds the every-step change
    f.Step();
    // With HitTimer nonzero and SUPPRESSDEC set, this step adds nothing.
    EXPECT_EQ(f.p->Gauge[0], 12);
    f.p->OnShipLost();
    // 12 - 30 is clamped at 0.
    EXPECT_EQ(f.p->Gauge[0], 0);
}

// Through whole world steps: the ship collects items, and its shot's hits fill a gauge whose maximum
// raises the combo that multiplies the score of the kill.
TEST(HnItemCollision, PickupsHitsAndKillsThroughTheCollisionPass) {
    // Not started yet, so the record, including the gauges and the item template, is set before
    // Start places the ship at 100, 400.
    ItemFixture f(false);
    f.record->PATTERN.fill(1);
    // The same item template doubles as the lost ship's death item, which OnShipLost uses below.
    f.record->DEADITEMGUID = RefTo(f.itemTemplate);
    KT_PLAYER_GAUGE& g = f.record->Gauges[0];
    g.MAX = 3;
    g.INCREMENT[3] = 1;  // per hit
    g.EFFECT[2] = true;  // combo + 1
    g.EFFECT[0] = true;  // then empty
    f.record->Gauges[1].ENABLED = false;
    f.itemTemplate->ITEM_ENABLED[ITEM_SCORE] = true;
    f.itemTemplate->ITEM_PARAM[ITEM_SCORE] = 500;
    f.itemTemplate->ITEM_ENABLED[ITEM_GAUGE] = true;
    f.itemTemplate->ITEM_PARAM[ITEM_GAUGE] = 2;
    HN_PLAYER* p = f.Start(100, 400);
    ASSERT_NE(p, nullptr);
    // Spawned on the ship itself, so the first Tick's collision pass collects it: score 500 and
    // gauge 0 at 2.
    const HN_OBJECT* item = f.Spawn(f.itemTemplate, 100, 400);
    f.world->Tick();
    EXPECT_EQ(p->Score, 500);
    EXPECT_EQ(p->Gauge[0], 2);
    EXPECT_TRUE(item->HasState(ST_DESTROYED));

    // An enemy with life 8 and score 10, hit once per Tick by a shot with attack 1 at the same
    // spot, so the eighth Tick kills it.
    KT_OBJECT* enemyTemplate = f.Template(MF_CAN_DEFEND | MF_NO_SELF_DESTRUCT, 1, 0);
    enemyTemplate->PARAM[1] = 8;   // life
    enemyTemplate->PARAM[4] = 10;  // score
    f.Spawn(enemyTemplate, 100, 100);
    KT_OBJECT* shotTemplate = f.Template(MF_CAN_ATTACK | MF_NO_SELF_DESTRUCT, 1, 6);
    shotTemplate->PARAM[2] = 1;  // attack
    HN_OBJECT* shot = f.Spawn(shotTemplate, 100, 100);
    // Owning the shot makes its hits count toward this player's gauge, combo and score.
    shot->pPlayer = p;
    // Hit 1 fills the gauge (combo 1), hits 2 to 4 fill it again (combo 2), ..., hit 8 kills.
    std::vector<int32_t> combos;
    for (int i = 0; i < 8; ++i) {
        f.world->Tick();
        combos.push_back(p->Combo);
    }
    EXPECT_EQ(combos, (std::vector<int32_t>{1, 1, 1, 2, 2, 2, 3, 3}));
    // The kill's score of 10 is multiplied by combo 3, on top of the item's 500.
    EXPECT_EQ(p->Score, 500 + 10 * 3);
    EXPECT_EQ(p->HitTimer, 10);
    // Only hit 8 has landed since the last time the gauge emptied.
    EXPECT_EQ(p->Gauge[0], 1);

    // The lost ship's death item counts as not picked up: the same effects, and the combo is gone.
    f.record->POWDIS = true;
    p->OnShipLost();
    // 530 plus the death item's score of 500, which applies under POWDIS because the item was not
    // picked up.
    EXPECT_EQ(p->Score, 1030);
    EXPECT_EQ(p->Combo, 0);
    EXPECT_EQ(p->Gauge[0], 3 - 3);  // 1 + 2 reached the maximum: combo + 1 and emptied, before the reset
}

}  // namespace
