// The HUD layout at run time: building the parts and the play rectangle, the play field quad with the
// shake, texts through the safe formatter, gauges and their cuts, ranking paging and drawing, and the name
// entry with its timer, drawn into a recording device.
#include "runtime/hud/hn_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render_texture.h"
#include "project/kt_font.h"
#include "project/kt_layout.h"
#include "project/kt_player.h"
#include "runtime/hud/hn_layout_parts.h"
#include "runtime/runtime_test_util.h"
#include "runtime/saves/hn_score.h"
#include "support/embedded_bank.h"
#include "support/gl_fixture.h"
#include "support/recording_draw_backend.h"

namespace {

using tess::test::RefTo;

template <typename T>
T& AddPart(KT_LAYOUT& layout, int32_t x, int32_t y, int32_t w = 200, int32_t h = 24) {
    auto part = std::make_unique<T>();
    part->RECTX = x;
    part->RECTY = y;
    part->RECTW = w;
    part->RECTH = h;
    T& ref = *part;
    layout.Parts.push_back(std::move(part));
    return ref;
}

class LayoutTest : public tess::test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (HasFatalFailure()) return;
        fx = std::make_unique<tess::test::RuntimeFixture>();
        fx->device->SetDrawBackend(&rec);
        // A font whose glyph for code c is (c - 0x1F) pixels wide, so a drawn text can be read back.
        glyphs = static_cast<KT_SPRITE*>(fx->project->NewRecord(KT_KIND_SPRITE));
        for (int32_t i = 0; i < 96; ++i) {
            KT_SPRITE_PTN p;
            p.RW = static_cast<float>(i + 1);
            p.RH = 8;
            glyphs->Patterns.push_back(p);
        }
        testsupport::BuildEmbeddedBank(glyphs->Banks[0], 128, 8);
        font = static_cast<KT_FONT*>(fx->project->NewRecord(KT_KIND_FONT));
        font->SPRITEGUID = RefTo(glyphs);
        fx->world->SystemFont = font;
        testsupport::BuildEmbeddedBank(fx->sprite->Banks[0], 64, 64);
        for (KT_SPRITE_PTN& p : fx->sprite->Patterns) p.UW = p.VH = 1.0f;  // the whole bank, for the cuts
    }
    void TearDown() override {
        layout.reset();
        fx.reset();
        GlFixture::TearDown();
    }

    HN_WORLD& W() { return *fx->world; }

    // A layout instance over `record` with the test's player (none until `player` is set).
    HN_LAYOUT& Make() {
        layout = std::make_unique<HN_LAYOUT>(W(), &record);
        layout->BuildParts();
        layout->PlayerSource = [this](HN_HUD_PLAYER& out) {
            if (!hasPlayer) return false;
            out = player;
            return true;
        };
        return *layout;
    }

    // The texts drawn since call `from`: each call of the glyph bank is one text, read back from its
    // glyph widths.
    std::vector<std::string> Texts(size_t from = 0) const {
        std::vector<std::string> out;
        const plat::Texture* bank = glyphs->Banks[0].Image()->Texture();
        for (size_t c = from; c < rec.calls.size(); ++c) {
            if (rec.calls[c].texture != bank) continue;
            const auto& v = rec.calls[c].vertices;
            std::string text;
            for (size_t q = 0; q + 5 < v.size(); q += 6)
                text.push_back(static_cast<char>(0x1F + static_cast<int>(v[q + 2].x - v[q].x + 0.5f)));
            out.push_back(text);
        }
        return out;
    }

    // Steps the layout once with the given newly pressed and repeating buttons.
    void Step(uint32_t trigger, uint32_t repeat = 0) {
        layout->Trigger = trigger;
        layout->Repeat = repeat;
        layout->Update();
    }

    std::unique_ptr<tess::test::RuntimeFixture> fx;
    RECORDING_DRAW_BACKEND rec;
    KT_SPRITE* glyphs = nullptr;
    KT_FONT* font = nullptr;
    KT_LAYOUT record;
    std::unique_ptr<HN_LAYOUT> layout;
    HN_HUD_PLAYER player;
    bool hasPlayer = false;
};

// ---- Parts and the play rectangle ----

TEST_F(LayoutTest, BuildsOnePartPerDrawnRecordPartAndTheLastMainGivesThePlayRectangle) {
    HN_LAYOUT none(W(), nullptr);
    none.BuildParts();
    EXPECT_TRUE(none.Parts.empty());
    EXPECT_EQ(none.PlayRect.w, 0);
    EXPECT_EQ(none.RankCursor, -1);
    EXPECT_TRUE(none.Active && none.Visible && !none.NameEntry);

    AddPart<KT_LAYOUT_SCREEN>(record, 0, 0, 640, 480);
    AddPart<KT_LAYOUT_TEXT>(record, 1, 2);
    HN_LAYOUT& noMain = Make();
    EXPECT_EQ(noMain.PlayRect.x, 0);
    EXPECT_EQ(noMain.PlayRect.w, 640);
    EXPECT_EQ(noMain.PlayRect.h, 480);
    EXPECT_EQ(noMain.Parts.size(), 1u);  // the screen part gets none

    AddPart<KT_LAYOUT_MAIN>(record, 16, 16, 384, 448);
    AddPart<KT_LAYOUT_SPRITE>(record, 0, 0);
    AddPart<KT_LAYOUT_GAUGE>(record, 0, 0);
    AddPart<KT_LAYOUT_MAIN>(record, 8, 4, 100, 50);
    AddPart<KT_LAYOUT_TEXT>(record, 0, 0).INDEX = 20;  // an index outside the classes: no part
    HN_LAYOUT& two = Make();
    EXPECT_EQ(two.PlayRect.x, 8);
    EXPECT_EQ(two.PlayRect.y, 4);
    EXPECT_EQ(two.PlayRect.w, 100);
    EXPECT_EQ(two.PlayRect.h, 50);
    ASSERT_EQ(two.Parts.size(), 5u);
    EXPECT_EQ(two.Parts[1]->Kind, KT_LAYOUT_PARTS::MAIN);
    EXPECT_NE(dynamic_cast<HN_LAYOUT_SPRITE*>(two.Parts[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<HN_LAYOUT_GAUGE*>(two.Parts[3].get()), nullptr);
}

TEST_F(LayoutTest, StageStartTakesThePlayRectangleFromItsLayoutInstance) {
    auto* hud = static_cast<KT_LAYOUT*>(fx->project->NewRecord(KT_KIND_LAYOUT));
    hud->Parts.clear();
    AddPart<KT_LAYOUT_MAIN>(*hud, 16, 24, 320, 400);
    fx->stage->LAYOUT = RefTo(hud);
    W().StartStage(fx->stage, 0);
    ASSERT_NE(W().Layout, nullptr);
    EXPECT_EQ(W().Layouts.Count, 1);
    EXPECT_EQ(W().PlayRect.x, 16);
    EXPECT_EQ(W().PlayRect.y, 24);
    EXPECT_EQ(fx->project->PLAYW, 320);
    EXPECT_EQ(fx->project->PLAYH, 400);
    EXPECT_EQ(W().FieldRect.w, 320);
    W().EndStage();
    EXPECT_EQ(W().Layout, nullptr);
    EXPECT_EQ(W().Layouts.Count, 0);

    hud->Parts.clear();  // no MAIN part: the whole 640 x 480 screen
    W().StartStage(fx->stage, 0);
    EXPECT_EQ(W().PlayRect.x, 0);
    EXPECT_EQ(fx->project->PLAYW, 640);
    EXPECT_EQ(fx->project->PLAYH, 480);
    W().EndStage();
}

TEST_F(LayoutTest, MainDrawsThePlayFieldTargetShiftedByTheShake) {
    auto& main = AddPart<KT_LAYOUT_MAIN>(record, 16, 16, 384, 448);
    main.COLOR = 0x80FFFFFFu;
    HN_LAYOUT& l = Make();
    l.Draw(*fx->device);
    EXPECT_TRUE(rec.calls.empty());  // no field render target: nothing

    fx->device->pRenderTarget = std::make_unique<plat::RenderTexture>();
    W().ShakeX = 250;  // hundredths of a pixel
    W().ShakeY = -100;
    fx->device->SetBlendMode(1);
    fx->device->SetFilter(1);
    l.Draw(*fx->device);
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].texture, fx->device->pRenderTarget.get());
    EXPECT_EQ(fx->device->nBlend, 0);
    EXPECT_EQ(fx->device->nFilter, 0);
    const auto& v = rec.calls[0].vertices;  // strip order: top-left, bottom-left, top-right, bottom-right
    ASSERT_EQ(v.size(), 4u);
    const float xs[4] = {18.5f, 18.5f, 402.5f, 402.5f}, ys[4] = {15, 463, 15, 463};
    const float us[4] = {0, 0, 1, 1}, vs[4] = {0, 1, 0, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(v[i].y, ys[i]) << i;
        EXPECT_FLOAT_EQ(v[i].u, us[i]) << i;
        EXPECT_FLOAT_EQ(v[i].v, vs[i]) << i;
    }
    EXPECT_EQ(v[0].color >> 24, 0x80u);  // COLOR's alpha rides on the quad
    fx->device->pRenderTarget.reset();
}

// ---- Texts ----

TEST_F(LayoutTest, TextsGoThroughTheSafeFormatterAndPlayerValuesNeedAPlayer) {
    AddPart<KT_LAYOUT_TEXT>(record, 0, 0).STRING = "100%% %d %s %n";
    auto& work16 = AddPart<KT_LAYOUT_WORK>(record, 0, 30);
    work16.WORKNO = 16, work16.OPTION = 5, work16.STRING = "W%03d";
    auto& badOption = AddPart<KT_LAYOUT_WORK>(record, 0, 60);
    badOption.WORKNO = 16, badOption.OPTION = 300, badOption.STRING = "%d";
    auto& flag = AddPart<KT_LAYOUT_WORK>(record, 0, 90);
    flag.WORKNO = 17, flag.OPTION = 2, flag.STRING = "F%d";
    auto& local = AddPart<KT_LAYOUT_WORK>(record, 0, 120);
    local.WORKNO = 20, local.STRING = "L%d";  // local 18 of the ship
    auto& unknown = AddPart<KT_LAYOUT_WORK>(record, 0, 150);
    unknown.WORKNO = 99, unknown.STRING = "U%d";
    AddPart<KT_LAYOUT_SCORE>(record, 0, 180);
    AddPart<KT_LAYOUT_LEFT>(record, 0, 210);
    AddPart<KT_LAYOUT_BOMB>(record, 0, 240);
    AddPart<KT_LAYOUT_COMBO>(record, 0, 270).SUPPRESS2 = true;
    W().Work[5] = 42;
    W().GlobalFlag[2] = -7;
    HN_LAYOUT& l = Make();

    l.Draw(*fx->device);
    // Drawn from the last part to the first. Without a player: no score, lives, bombs, combo; the ship's
    // local reads 0.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"U0", "L0", "F-7", "0", "W042", "100% %d %s %n"}));

    HN_OBJECT* ship = fx->Spawn(fx->Template(), 10, 10);
    ASSERT_NE(ship, nullptr);
    ship->Locals[18] = 77;
    player.Ship = ship;
    player.Score = 1234, player.Lives = 3, player.Bombs = 12, player.Combo = 1;
    hasPlayer = true;
    for (int32_t combo : {0, 1, 2}) {
        player.Combo = combo;
        const size_t from = rec.calls.size();
        l.Draw(*fx->device);
        const std::vector<std::string> texts = Texts(from);
        ASSERT_GE(texts.size(), 9u);
        const std::vector<std::string> values(texts.begin(), texts.begin() + (combo >= 2 ? 4 : 3));
        if (combo >= 2)
            EXPECT_EQ(values, (std::vector<std::string>{"002", "12", "03", "00001234"}));
        else
            EXPECT_EQ(values, (std::vector<std::string>{"12", "03", "00001234"})) << "combo " << combo;
        EXPECT_EQ(texts[texts.size() - 5], "L77");
    }
}

TEST(LayoutText, FormatsOneTextArgumentWithoutPrintf) {
    struct Case {
        const char* format;
        const char* text;
        size_t max;
        std::string expected;
    };
    const Case cases[] = {
        {"%8s", "AB", 100, "      AB"},
        {"%-4s|", "AB", 100, "AB  |"},
        {"%.1s", "AB", 100, "A"},
        {"%s %s", "X", 100, "X %s"},  // only the first takes the text
        {"%d%n%", "X", 100, "%d%n%"},
        {"100%%", "", 100, "100%"},
        {"%999999999999s", "A", 10, std::string(9, ' ') + "A"},  // the width is capped
    };
    for (const Case& c : cases) EXPECT_EQ(HnFormatText(c.format, c.text, c.max), c.expected) << c.format;
    EXPECT_EQ(HnParseDecimal("65"), 65);
    EXPECT_EQ(HnParseDecimal("  -3x"), -3);
    EXPECT_EQ(HnParseDecimal("abc"), 0);
    EXPECT_EQ(HnParseDecimal("99999999999999"), INT32_MAX);
}

// ---- Weapon icons and the power-up panel ----

TEST_F(LayoutTest, WeaponIconsShowEachWeaponsStateAndThePanelItsUsableEntries) {
    KT_PLAYER ship, other;
    auto& weapons = AddPart<KT_LAYOUT_WEAPON>(record, 100, 200);
    weapons.WEAPONGUID = RefTo(fx->sprite);
    weapons.COLOR0 = 0x40FFFFFFu, weapons.COLOR1 = 0x80FFFFFFu, weapons.COLOR2 = 0xFFFFFFFFu;
    for (size_t w = 0; w < 8; ++w)
        weapons.INDEXTABLE[0][w] = 3, weapons.INDEXTABLE[1][w] = 1, weapons.INDEXTABLE[2][w] = 2;
    auto& pow = AddPart<KT_LAYOUT_POW>(record, 300, 400);
    ship.POWSPRITE = RefTo(fx->sprite);
    ship.BASEPTNNO = 1;
    ship.COLOR0 = 0x80FFFFFFu, ship.COLOR1 = 0xC0FFFFFFu;
    ship.Pows.resize(2);
    ship.Pows[0].PTNNO = ship.Pows[1].PTNNO = 2;
    ship.Pows[0].NAME = "usable";
    HN_LAYOUT& l = Make();
    std::vector<std::string> asked;
    l.CanUseItem = [&](const KT_PLAYER_POW& entry) {
        asked.push_back(entry.NAME);
        return entry.NAME == "usable";
    };
    l.Draw(*fx->device);
    EXPECT_TRUE(rec.calls.empty());  // no player

    player.Record = &ship;
    player.PowCursor = 1;
    HN_HUD_WEAPON_ROW& row = player.Weapons[0];
    row.Count = 3, row.Current = 1;
    row.Skip[2] = true;  // level 0 and SKIP: not acquired
    hasPlayer = true;
    l.Draw(*fx->device);
    // The panel first (last part), then the three icons; each icon 16 pixels on from the last.
    ASSERT_EQ(rec.calls.size(), 5u);
    EXPECT_EQ(asked.size(), 2u);
    auto left = [&](size_t c) { return rec.calls[c].vertices[0].x; };
    auto alpha = [&](size_t c) { return rec.calls[c].vertices[0].color >> 24; };
    EXPECT_FLOAT_EQ(left(0), 292.0f);
    EXPECT_FLOAT_EQ(left(1), 308.0f);
    EXPECT_EQ(alpha(0), 0x80u);  // not the selected entry
    EXPECT_EQ(alpha(1), 0xC0u);  // the selected entry
    const float xs[3] = {92, 108, 124};
    const uint32_t alphas[3] = {0x80u, 0xFFu, 0x40u};  // not selected, selected, not acquired
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(left(2 + i), xs[i]) << i;
        EXPECT_EQ(alpha(2 + i), alphas[i]) << i;
    }

    weapons.POSENABLED = true;  // rows 3 and 4 place each icon
    weapons.INDEXTABLE[3][1] = 50, weapons.INDEXTABLE[4][1] = 7;
    weapons.SPRITEGUID = RefTo(&other);  // another player's icons: only the panel draws
    pow.SPRITEGUID = RefTo(&ship);
    rec.calls.clear();
    l.Draw(*fx->device);
    EXPECT_EQ(rec.calls.size(), 2u);
    weapons.SPRITEGUID = RefTo(&ship);
    rec.calls.clear();
    l.Draw(*fx->device);
    ASSERT_EQ(rec.calls.size(), 5u);
    EXPECT_FLOAT_EQ(left(3), 142.0f);
    EXPECT_FLOAT_EQ(rec.calls[3].vertices[0].y, 199.0f);
}

// ---- Gauges ----

TEST(LayoutGaugeCut, EachDirectionMovesOneEdge) {
    struct Case {
        int32_t dir;
        float left, top, right, bottom;      // the cut sprite quad (positions; texture coordinates / 100)
        float rLeft, rTop, rRight, rBottom;  // the untextured rectangle
    };
    // A 100 x 20 quad at the origin filled to a quarter.
    const Case cases[] = {
        {0, 0, 0, 25, 20, 0, 0, 25, 20},   {1, 75, 0, 100, 20, 75, 0, 100, 20},
        {2, 0, 0, 100, 5, 0, 15, 100, 20},  // sprite fills from the top, the rectangle from the bottom
        {3, 0, 15, 100, 20, 0, 0, 100, 5}, {7, 0, 0, 100, 20, 0, 0, 100, 20},
    };
    for (const Case& c : cases) {
        HN_QUAD q{};
        const float xs[4] = {0, 0, 100, 100}, ys[4] = {0, 20, 0, 20};
        for (size_t i = 0; i < 4; ++i) {
            q[i].x = q[i].u = xs[i];
            q[i].y = q[i].v = ys[i];
        }
        HnCutGaugeQuad(q, c.dir, 0.25f);
        EXPECT_FLOAT_EQ(q[0].x, c.left) << c.dir;
        EXPECT_FLOAT_EQ(q[0].y, c.top) << c.dir;
        EXPECT_FLOAT_EQ(q[3].x, c.right) << c.dir;
        EXPECT_FLOAT_EQ(q[3].y, c.bottom) << c.dir;
        EXPECT_FLOAT_EQ(q[0].u, c.left) << c.dir;  // texture coordinates are cut alike
        EXPECT_FLOAT_EQ(q[3].v, c.bottom) << c.dir;
        const HN_GAUGE_RECT r = HnGaugeRect(0, 0, 100, 20, c.dir, 0.25f);
        EXPECT_FLOAT_EQ(r.left, c.rLeft) << c.dir;
        EXPECT_FLOAT_EQ(r.top, c.rTop) << c.dir;
        EXPECT_FLOAT_EQ(r.right, c.rRight) << c.dir;
        EXPECT_FLOAT_EQ(r.bottom, c.rBottom) << c.dir;
    }
}

TEST_F(LayoutTest, GaugesShowTheirValueAndHalfALifeKeepsTheRightHalf) {
    auto& life = AddPart<KT_LAYOUT_GAUGE>(record, 100, 50);
    life.GAUGENO = 4;
    life.DIR = 1;
    life.SPRITEGUID = RefTo(fx->sprite);
    life.SPRITEIN = 2;
    life.SPRITEOUT = 1;
    auto& gauge0 = AddPart<KT_LAYOUT_GAUGE>(record, 10, 10, 100, 20);
    gauge0.GAUGENO = 0;
    auto& boss = AddPart<KT_LAYOUT_GAUGE>(record, 0, 0);
    boss.GAUGENO = 3;
    auto& other = AddPart<KT_LAYOUT_GAUGE>(record, 0, 0);
    other.GAUGENO = 9;
    HN_LAYOUT& l = Make();
    auto gauge = [&](size_t i) { return static_cast<HN_LAYOUT_GAUGE*>(l.Parts[i].get()); };

    l.Update();  // no player, no gauge character: nothing shown
    for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(gauge(i)->Shown) << i;

    KT_PLAYER playerRecord;
    playerRecord.Gauges[0].ENABLED = true;
    playerRecord.Gauges[0].MAX = 200;
    HN_OBJECT* ship = fx->Spawn(fx->Template(), 0, 0);
    ASSERT_NE(ship, nullptr);
    ship->Life = 50;
    player.Ship = ship;
    player.Record = &playerRecord;
    player.MaxLife = 100;
    player.Gauge = {50, 0, 0};
    hasPlayer = true;
    HN_OBJECT* bossObject = fx->Spawn(fx->Template(), 0, 0);
    bossObject->Life = 30;
    bossObject->MaxLife = 40;
    W().GaugeObject = bossObject;
    l.Update();
    EXPECT_TRUE(gauge(0)->Shown);
    EXPECT_FLOAT_EQ(gauge(0)->Value, 0.5f);
    EXPECT_EQ(gauge(0)->FillPattern, 2);
    EXPECT_EQ(gauge(0)->FramePattern, 1);
    EXPECT_FLOAT_EQ(gauge(1)->Value, 0.25f);
    EXPECT_FLOAT_EQ(gauge(2)->Value, 0.75f);
    EXPECT_FALSE(gauge(3)->Shown);

    rec.calls.clear();
    l.Draw(*fx->device);
    // Last part first: the three untextured rectangles... the life gauge's frame and fill come last.
    ASSERT_GE(rec.calls.size(), 2u);
    const auto& frame = rec.calls[rec.calls.size() - 2].vertices;
    const auto& fill = rec.calls.back().vertices;
    ASSERT_EQ(frame.size(), 4u);
    ASSERT_EQ(fill.size(), 4u);
    EXPECT_FLOAT_EQ(frame[0].x, 92.0f);  // a 16-pixel pattern centred on (100, 50)
    EXPECT_FLOAT_EQ(frame[2].x, 108.0f);
    EXPECT_FLOAT_EQ(fill[0].x, 100.0f);  // DIR 1 at one half: the right half stays
    EXPECT_FLOAT_EQ(fill[1].x, 100.0f);
    EXPECT_FLOAT_EQ(fill[2].x, 108.0f);
    EXPECT_FLOAT_EQ(fill[0].u, 0.5f);
    EXPECT_FLOAT_EQ(fill[2].u, 1.0f);

    playerRecord.Gauges[0].ENABLED = false;  // a disabled gauge is not shown
    l.Update();
    EXPECT_FALSE(gauge(1)->Shown);
}

// ---- Ranking ----

TEST_F(LayoutTest, RankingPagesWrapAndTheStageButtonsFreezeTheCursor) {
    auto& table = AddPart<KT_LAYOUT_RANKING>(record, 0, 0);
    HN_LAYOUT& l = Make();
    struct Case {
        uint32_t repeat;
        int32_t page, row;
    };
    const Case walk[] = {
        {kHnButtonLeft, 90, 0}, {kHnButtonRight, 0, 0}, {kHnButtonRight, 10, 0},
        {kHnButtonUp, 10, 9},   {kHnButtonDown, 10, 0}, {kHnButtonLeft | kHnButtonUp, 0, 9},
    };
    for (const Case& c : walk) {
        Step(0, c.repeat);
        EXPECT_EQ(table.PageStart, c.page) << std::hex << c.repeat;
        EXPECT_EQ(table.Row, c.row) << std::hex << c.repeat;
        EXPECT_EQ(l.RankCursor, c.page + c.row);
    }
    table.PageStart = 90;
    Step(0, kHnButtonRight);
    EXPECT_EQ(table.PageStart, 0);

    W().StartStage(fx->stage, 0);
    W().Stage->BUTTON = true;
    table.PageStart = 20, table.Row = 3;
    Step(0, kHnButtonLeft | kHnButtonDown);
    EXPECT_EQ(table.PageStart, 20);
    EXPECT_EQ(table.Row, 3);
    EXPECT_EQ(l.RankCursor, 23);
    W().Stage->BUTTON = false;
    W().EndStage();
}

TEST_F(LayoutTest, BadPagingValuesNeverDivideByZeroOrLeaveTheTable) {
    auto& table = AddPart<KT_LAYOUT_RANKING>(record, 0, 0);
    table.DISPNUM = 0;
    table.ALLNUM = 5;
    HN_LAYOUT& l = Make();
    EXPECT_TRUE(l.StartNameEntry(3, true));  // row = rank mod rows: one row per page
    EXPECT_EQ(table.Row, 0);
    EXPECT_EQ(table.PageStart, 3);
    l.NameEntry = false;
    Step(0, kHnButtonUp);
    EXPECT_EQ(table.Row, 0);
    table.DISPNUM = 10;  // more rows than entries: left from the first page stays on it
    table.PageStart = 0;
    Step(0, kHnButtonLeft);
    EXPECT_EQ(table.PageStart, 0);
    table.ALLNUM = 100000;  // the table holds 100 entries
    EXPECT_FALSE(l.StartNameEntry(150, true));
    l.Draw(*fx->device);
}

TEST_F(LayoutTest, RankingRowsShowEveryColumn) {
    auto& table = AddPart<KT_LAYOUT_RANKING>(record, 40, 64, 560, 300);
    table.DISPNUM = 2;
    table.PageStart = 3;
    HN_SCORE_ENTRY& e = W().Score->Entry(0, 3);
    e.SCORE = 4321, e.STAGE = -1, e.TYPE = 2, e.REPLAY = -1;
    e.NAME = {'B', 'O', 'B', 0};
    HN_SCORE_ENTRY& f = W().Score->Entry(0, 4);
    f.SCORE = 9, f.STAGE = 7, f.TYPE = 0, f.REPLAY = 12;
    f.NAME = {'%', 'd', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z'};
    HN_LAYOUT& l = Make();
    l.Draw(*fx->device);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"04", "00004321", "     BOB", "ALL", "C", "--", "05",
                                                 "00000009", "%dZZZZZZ", "07", "A", "12"}));
    // The row bar over row 0, as high as the blank's glyph plus 2, not blinking.
    const auto& bar = rec.calls.back().vertices;
    float top = 1e9f, bottom = -1e9f;
    for (const auto& v : bar) top = std::min(top, v.y), bottom = std::max(bottom, v.y);
    EXPECT_FLOAT_EQ(top, 63.0f);
    EXPECT_FLOAT_EQ(bottom, 73.0f);
    EXPECT_EQ(bar[0].addColor, 0u);
}

TEST_F(LayoutTest, NameEntryEditsCompletesBlinksAndEnds) {
    auto& table = AddPart<KT_LAYOUT_RANKING>(record, 0, 0);
    ASSERT_EQ(table.NAMESIZE, 8);
    HN_SCORE_ENTRY& e = W().Score->Entry(0, 13);
    e.NAME = {'A', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0};
    fx->project->NAMEINPUT = true;
    HN_LAYOUT& l = Make();
    ASSERT_TRUE(l.StartNameEntry(13, true));
    EXPECT_EQ(table.PageStart, 10);
    EXPECT_EQ(table.Row, 3);
    EXPECT_EQ(l.RankCursor, 13);

    // Cycling: left from the blank gives the last character, '%' is skipped both ways.
    Step(0, kHnButtonLeft);  // 'A' -> '@'
    EXPECT_EQ(e.NAME[0], '@');
    e.NAME[0] = ' ';
    Step(0, kHnButtonLeft);
    EXPECT_EQ(static_cast<uint8_t>(e.NAME[0]), 0x7Fu);  // ENDPTN 96 + 31
    Step(0, kHnButtonRight);
    EXPECT_EQ(e.NAME[0], ' ');
    e.NAME[0] = '&';
    Step(0, kHnButtonLeft);
    EXPECT_EQ(e.NAME[0], '$');
    Step(0, kHnButtonRight);
    EXPECT_EQ(e.NAME[0], '&');
    e.NAME[0] = 'A';

    // Seven decide presses move to position 7, each new blank taking the previous character.
    for (int i = 0; i < 7; ++i) Step(kHnButtonDecide);
    EXPECT_EQ(l.NameColumn, 7);
    EXPECT_EQ(l.NameTimer, 0);
    EXPECT_EQ(std::string(e.NAME.data(), 8), "AAAAAAAA");
    // The eighth completes the name; a cancel returns to editing position 7.
    Step(kHnButtonDecide);
    EXPECT_EQ(l.NameTimer, HN_LAYOUT::kNameDoneSteps);
    EXPECT_EQ(l.NameColumn, 7);
    Step(0);
    Step(kHnButtonCancel);
    EXPECT_EQ(l.NameTimer, 0);
    EXPECT_EQ(l.NameColumn, 7);
    EXPECT_TRUE(l.NameEntry);

    // The character cursor while editing, over column 7 of row 3.
    rec.calls.clear();
    l.Draw(*fx->device);
    const auto& cursor = rec.calls.back().vertices;
    float left = 1e9f;
    for (const auto& v : cursor) left = std::min(left, v.x);
    EXPECT_FLOAT_EQ(left, 200.0f + 7 * 1 - 1);  // NAME's POSX + column x the blank's width - 1

    // Completed again: the row bar blinks and the entry ends after 90 steps.
    Step(kHnButtonDecide);
    bool blinked = false;
    for (int i = 0; i < HN_LAYOUT::kNameDoneSteps - 1; ++i) {
        Step(0);
        rec.calls.clear();
        l.Draw(*fx->device);
        blinked = blinked || rec.calls.back().vertices[0].addColor != 0;
        ASSERT_TRUE(l.NameEntry) << i;
    }
    EXPECT_TRUE(blinked);
    Step(0);
    EXPECT_FALSE(l.NameEntry);
    EXPECT_FALSE(W().NameEntryActive());  // no stage layout: the world sees none
}

TEST_F(LayoutTest, WithoutNameInputTheEntryEndsOnATimerOrOneStepAfterAPress) {
    AddPart<KT_LAYOUT_RANKING>(record, 0, 0);
    fx->project->NAMEINPUT = false;
    HN_LAYOUT& l = Make();
    ASSERT_TRUE(l.StartNameEntry(0, false));
    EXPECT_EQ(l.NameTimer, HN_LAYOUT::kNoInputSteps);
    Step(kHnButtonCancel);
    EXPECT_TRUE(l.NameEntry);
    Step(0);
    EXPECT_FALSE(l.NameEntry);

    ASSERT_TRUE(l.StartNameEntry(0, false));
    for (int i = 0; i < HN_LAYOUT::kNoInputSteps - 1; ++i) Step(0);
    EXPECT_TRUE(l.NameEntry);
    Step(0);
    EXPECT_FALSE(l.NameEntry);
}

TEST_F(LayoutTest, WorldCallSitesFollowTheRunningLayout) {
    auto* ranking = static_cast<KT_LAYOUT*>(fx->project->NewRecord(KT_KIND_LAYOUT));
    ranking->Parts.clear();
    AddPart<KT_LAYOUT_RANKING>(*ranking, 0, 0);
    fx->stage->LAYOUT = RefTo(ranking);
    EXPECT_FALSE(W().StartNameEntry(0));
    EXPECT_EQ(W().RankCursor(), -1);
    W().StartStage(fx->stage, 0);
    ASSERT_NE(W().FirstRankingPart(), nullptr);
    EXPECT_TRUE(W().StartNameEntry(4));
    EXPECT_TRUE(W().NameEntryActive());
    EXPECT_EQ(W().RankCursor(), 4);
    // The live input reaches the layout: a decide press moves the name's column.
    W().Device().Trigger = kHnButtonDecide;
    W().UpdateLayouts();
    EXPECT_EQ(W().Layout->NameColumn, 1);
    W().EndStage();

    ranking->Parts.clear();  // no ranking part: no name entry to wait for
    W().StartStage(fx->stage, 0);
    EXPECT_FALSE(W().StartNameEntry(0));
    EXPECT_FALSE(W().NameEntryActive());
    W().EndStage();
}

}  // namespace
