// Every record kind read from a node without keys: each field takes its "missing" value, which for several
// fields differs from the value of a new record.
#include <gtest/gtest.h>

#include "data/kt_node.h"
#include "project/kt_danmak.h"
#include "project/kt_effect.h"
#include "project/kt_font.h"
#include "project/kt_group.h"
#include "project/kt_layout.h"
#include "project/kt_model.h"
#include "project/kt_object.h"
#include "project/kt_path.h"
#include "project/kt_player.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "project/kt_scroll.h"
#include "project/kt_stage.h"

namespace {

// Common checks for any record read from an empty node: MNGID and GUID read as 0 and CATEGORY2 as
// 1. ClassKind still returns the type's own KIND, because the class decides the kind and the
// stored MNGID does not.
template <typename T>
void ExpectEmptyBase(const T& r) {
    EXPECT_EQ(r.MNGID, 0);
    EXPECT_EQ(r.GUID, 0);
    EXPECT_EQ(r.CATEGORY2, 1);
    EXPECT_EQ(r.ClassKind(), T::KIND);
}

}  // namespace

TEST(RecordEmptyNode, DanmakReadsZeroesWhileANewPatternHasItsDefaults) {
    KT_DANMAK d;
    EXPECT_EQ(d.LIFEFRAME, 60);
    // Packs two range bounds into one number. MIN 200 and MAX 200 give 200*1000+200 = 200200.
    EXPECT_EQ(d.SPEED.MIN * 1000 + d.SPEED.MAX, 200200);
    EXPECT_EQ(d.ANGLE.MIN, -10);
    EXPECT_EQ(d.INTERVAL.MAX, 10);
    EXPECT_EQ(d.SHOOTNUM.MAX, 1);
    d.Read(KT_NODE::EmptyNode);
    ExpectEmptyBase(d);
    EXPECT_EQ(d.LIFEFRAME, 0);
    EXPECT_FALSE(d.LOCK);
    // The bitwise OR of the three fields is 0 only when each one is 0, so one check covers MODE,
    // MIN and MAX of every range.
    for (const KT_RANGE* r : {&d.OFFSETX, &d.OFFSETY, &d.SPEED, &d.ANGLE, &d.INTERVAL, &d.SHOOTNUM})
        EXPECT_EQ(r->MODE | r->MIN | r->MAX, 0);
    EXPECT_EQ(d.ADDPOSX | d.ADDPOSY | d.ADDANGLE | d.ADDSPEED | d.TARGETMODE | d.TARGETANGLE, 0);
}

TEST(RecordEmptyNode, EffectGroupFontPath) {
    KT_EFFECT e;
    e.Read(KT_NODE::EmptyNode);
    ExpectEmptyBase(e);

    KT_GROUP g;
    // Members and SYNCBG are set to non-default values first, to show that Read replaces earlier
    // state instead of keeping or appending to it.
    g.Members.resize(3);
    g.SYNCBG = true;
    g.Read(KT_NODE::EmptyNode);
    ExpectEmptyBase(g);
    EXPECT_TRUE(g.Members.empty());
    EXPECT_FALSE(g.SYNCBG);
    EXPECT_EQ(g.SCORE, 0);

    // SPRITEGUID and STARTPTN start with other values, and after the read they show the missing
    // values: GUID 0, and a pattern range of 1 to 96 rather than zero.
    KT_FONT f;
    f.SPRITEGUID = KT_REF(5);
    f.STARTPTN = 9;
    f.Read(KT_NODE::EmptyNode);
    ExpectEmptyBase(f);
    EXPECT_EQ(f.SPRITEGUID.GUID, 0);
    EXPECT_EQ(f.STARTPTN, 1);
    EXPECT_EQ(f.ENDPTN, 96);

    KT_PATH p;
    // A new path uses COMPMODE 1, but a read of an empty node gives 0 while TENSION keeps a
    // nonzero missing value of 0.5.
    p.Points.resize(2);
    EXPECT_EQ(p.COMPMODE, 1);
    p.Read(KT_NODE::EmptyNode);
    ExpectEmptyBase(p);
    EXPECT_EQ(p.COMPMODE, 0);  // a straight-line path
    EXPECT_FLOAT_EQ(p.TENSION, 0.5f);
    EXPECT_TRUE(p.Points.empty());
}

TEST(RecordEmptyNode, ModelReadsAZeroScale) {
    KT_MODEL m;
    // A new model has 1.0 at TRS index 6. After the read, every TRS entry is 0, including that
    // one.
    EXPECT_FLOAT_EQ(m.TRS[6], 1.0f);
    m.Read(KT_NODE::EmptyNode);
    ExpectEmptyBase(m);
    EXPECT_TRUE(m.DAEFILE.empty() && m.KTMAFILE.empty() && m.KTMDFILE.empty());
    for (float v : m.TRS) EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(m.Textures.empty());
    EXPECT_TRUE(m.Anims.empty());
}

TEST(RecordEmptyNode, ScrollIsAnEmptyUndrawableMap) {
    // All sizes read as 0, which makes IsDrawable false. SPLITSIZE still takes its missing value
    // of 258.
    KT_SCROLL s;
    s.Read(KT_NODE::EmptyNode);
    ExpectEmptyBase(s);
    EXPECT_EQ(s.SIZEX | s.SIZEY | s.AllSizeX | s.AllSizeY, 0);
    EXPECT_EQ(s.TIPSIZEX, 0);
    EXPECT_EQ(s.TIPSIZEY, 0);
    EXPECT_FALSE(s.IsDrawable());
    EXPECT_EQ(s.SPLITSIZE, 258);
    EXPECT_FALSE(s.GRID);
    EXPECT_TRUE(s.TIPDATA.empty());
    // TileAt(0, 0) still returns a tile with no bits set, even though the map has no size, and
    // every bank exists with an empty image name.
    EXPECT_EQ(s.TileAt(0, 0).Bits, 0u);
    for (const auto& bank : s.Banks) EXPECT_TRUE(bank->IMAGENAME.empty());
}

TEST(RecordEmptyNode, StageHasNoLayersAndMissingValues) {
    // A new stage has 9 layers, MAINPRIO -1 and TOTALTIME 3600, and all of these differ after the
    // read.
    auto stage = KT_STAGE::CreateNew();
    EXPECT_EQ(stage->Layers.size(), 9u);
    EXPECT_EQ(stage->MAINPRIO, -1);
    EXPECT_EQ(stage->TOTALTIME, 3600);
    EXPECT_TRUE(stage->SHADOWED);
    stage->Read(KT_NODE::EmptyNode);
    ExpectEmptyBase(*stage);
    // VERSION is missing: the upgrade runs, but there is no layer to insert in front of.
    EXPECT_TRUE(stage->Layers.empty());
    EXPECT_TRUE(stage->Events.empty());
    EXPECT_EQ(stage->MAINPRIO, 0);
    // With no layers and MAINPRIO 0, MainLayer has nothing to return and gives null.
    EXPECT_EQ(stage->MainLayer(), nullptr);
    EXPECT_EQ(stage->TOTALTIME, 0);
    EXPECT_EQ(stage->STAGEDIR, 0);
    EXPECT_FALSE(stage->SHADOWED);
    EXPECT_EQ(stage->SHADOWALPHA | stage->SHADOWSCALE | stage->SHADOWPOSX | stage->SHADOWPOSY, 0);
    EXPECT_FALSE(stage->PAUSE || stage->BUTTON);
    EXPECT_EQ(stage->MAINBGM.GUID | stage->LAYOUT.GUID | stage->LAYOUTV.GUID, 0);

    KT_STAGE_PRIO layer;
    layer.Read(KT_NODE::EmptyNode);
    EXPECT_EQ(layer.DRAWCOLOR, 0u);  // transparent black
    EXPECT_EQ(layer.POWER, 0);
    // Marker stays 1 after the read, while the stored fields DRAWCOLOR and POWER read as 0.
    EXPECT_EQ(layer.Marker, 1);
    KT_STAGE_PLACE place;
    place.Read(KT_NODE::EmptyNode);
    EXPECT_EQ(place.VER, 0);
    EXPECT_EQ(place.TYPE | place.MODE | place.TIME | place.OBJECTGUID.GUID, 0);
}

TEST(RecordEmptyNode, ObjectTakesTheAbsentColumn) {
    KT_OBJECT o;
    // KINDPRIO and EFFDIVX lose their constructor values of 3 and 8 and read as 0. ASPILSPEED, the
    // B2_ physics values and the masks keep nonzero missing values.
    EXPECT_EQ(o.KINDPRIO, 3);
    EXPECT_EQ(o.EFFDIVX, 8);
    o.Read(KT_NODE::EmptyNode);
    ExpectEmptyBase(o);
    EXPECT_EQ(o.KINDPRIO, 0);
    EXPECT_EQ(o.EFFDIVX, 0);
    EXPECT_EQ(o.EFFDIVY, 0);
    EXPECT_EQ(o.ASPILSPEED, 6);
    EXPECT_EQ(o.B2_MASK, 0xFFFF);
    EXPECT_EQ(o.B2_CATE, 1);
    EXPECT_EQ(o.B2_RIGID, 2);
    EXPECT_FLOAT_EQ(o.B2_DENSITY, 1.0f);
    EXPECT_FLOAT_EQ(o.B2_FRICTION, 0.5f);
    EXPECT_FLOAT_EQ(o.B2_RESTITUTION, 0.5f);
    EXPECT_FLOAT_EQ(o.B2_GRAVITY, 1.0f);
    EXPECT_EQ(o.ATTRIB, 0u);
    EXPECT_TRUE(o.Sprites.empty() && o.Scripts.empty() && o.Effects.empty() && o.Shapes.empty());
    EXPECT_TRUE(o.Born.Joints.empty());
    EXPECT_EQ(o.Born.CONTROL | o.Born.DRAWTYPE | o.Born.TARGET | o.Born.CHILDID, 0);
    EXPECT_TRUE(o.STRING.empty() && o.MOVFILE.empty());
    for (int32_t v : o.PARAM) EXPECT_EQ(v, 0);
    EXPECT_EQ(o.WalkDepth, 0);
}

TEST(RecordEmptyNode, ScriptInTheOlderLayoutHasNoCells) {
    // Every sheet reads with no cells and GATEX -1, and every gate reports no cell at position 0,
    // 0.
    KT_SCRIPT s;  // no project: player mode
    s.Read(KT_NODE::EmptyNode);
    ExpectEmptyBase(s);
    EXPECT_EQ(s.INHERITANCE.GUID, 0);
    for (int n = 0; n < KT_SCRIPT::SHEET_COUNT; ++n) {
        EXPECT_TRUE(s.Sheet[n].Cells.empty());
        EXPECT_EQ(s.Sheet[n].GATEX, -1);
        EXPECT_FALSE(s.Gate[n].HasCell());
        EXPECT_EQ(s.Gate[n].X | s.Gate[n].Y, 0);
    }
    EXPECT_TRUE(s.Comment.empty());
}

TEST(RecordEmptyNode, PlayerDefaultsOfTheMissingColumn) {
    KT_PLAYER p;
    p.Read(KT_NODE::EmptyNode);
    ExpectEmptyBase(p);
    EXPECT_TRUE(p.Weapons.empty());
    EXPECT_TRUE(p.Pows.empty());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p.SPDMIN[i] | p.SPDNOR[i] | p.SPDMAX[i], 0);
    // The speed ratios read as 100 and both colors as all bits set, although the speeds themselves
    // are 0.
    for (int32_t r : p.SPDRATIO) EXPECT_EQ(r, 100);
    for (int32_t b : p.BUTTON) EXPECT_EQ(b, 0);
    EXPECT_EQ(p.COLOR0, 0xFFFFFFFFu);
    EXPECT_EQ(p.COLOR1, 0xFFFFFFFFu);
    EXPECT_TRUE(p.DISABLE90);
    for (const KT_PLAYER_GAUGE& g : p.Gauges) {
        EXPECT_FALSE(g.ENABLED);
        EXPECT_EQ(g.MAX, 0);
    }
    for (const KT_PLAYER_OPTION& o : p.Options) {
        EXPECT_EQ(o.TYPE, 0);
        EXPECT_EQ(o.SWITCHNUM, 4);
        for (const KT_PLAYER_PLACEMENT& pl : o.Placement) EXPECT_EQ(pl.X | pl.Y | pl.SPD, 0);
        // Each option reads SWITCHNUM 4 with all placements at zero offset and speed, while the
        // angle of placement 4 is derived rather than read.
        EXPECT_EQ(o.Placement[4].ANG, 90);  // derived: angle + 90
    }

    // A bullet node without keys: level 0, REPEAT 0, from the firer, speed 0, power 0.
    KT_PLAYER_BULLET b;
    // LEVEL is set to 3 before the read, to show that Read resets it to 0. The weapon likewise
    // drops its two preset bullets.
    b.LEVEL = 3;
    b.Read(KT_NODE::EmptyNode);
    EXPECT_EQ(b.LEVEL | b.REPEAT | b.DELAY | b.OFFSETX | b.OFFSETY | b.SPEEDX | b.SPEEDY | b.POWER, 0);
    KT_PLAYER_WEAPON w;
    w.Bullets.resize(2);
    w.Read(KT_NODE::EmptyNode);
    EXPECT_TRUE(w.Bullets.empty());
    EXPECT_TRUE(w.NAME.empty());
}

TEST(RecordEmptyNode, LayoutAndParts) {
    KT_PROJECT project;
    // A new layout holds a screen part 640 wide and a MAIN part sized from the project's PLAYW and
    // PLAYH, which a constructed project sets to 384 by 480. The read then drops both parts.
    auto layout = KT_LAYOUT::CreateNew(project);
    ASSERT_EQ(layout->Parts.size(), 2u);
    EXPECT_EQ(layout->Parts[0]->RECTW, 640);
    EXPECT_EQ(layout->Parts[1]->ClassIndex(), KT_LAYOUT_PARTS::MAIN);
    EXPECT_EQ(layout->Parts[1]->RECTW, project.PLAYW);
    EXPECT_EQ(layout->Parts[1]->RECTH, project.PLAYH);
    layout->Read(KT_NODE::EmptyNode);
    ExpectEmptyBase(*layout);
    EXPECT_TRUE(layout->Parts.empty());
    EXPECT_FALSE(layout->PORTRAIT);

    // Every part class read from an empty node: base keys false / 0, own keys their missing values.
    for (int32_t i = 0; i < KT_LAYOUT_PARTS::CLASS_COUNT; ++i) {
        auto part = KT_LAYOUT_PARTS::Create(i);
        part->Read(KT_NODE::EmptyNode);
        EXPECT_FALSE(part->VISIBLE) << i;
        EXPECT_EQ(part->COLOR, 0u) << i;
        EXPECT_EQ(part->RECTX | part->RECTY | part->RECTW | part->RECTH, 0) << i;
    }
    KT_LAYOUT_TEXT text;
    EXPECT_EQ(text.STRING, "TEXT");
    text.Read(KT_NODE::EmptyNode);
    // A new text part shows "TEXT", but a read without STRING gives an empty string.
    EXPECT_EQ(text.STRING, "");  // a stored text part without STRING shows nothing
    KT_LAYOUT_SPRITE sprite;
    sprite.Read(KT_NODE::EmptyNode);
    EXPECT_EQ(sprite.ZOOM, 0);
    KT_LAYOUT_GAUGE gauge;
    gauge.Read(KT_NODE::EmptyNode);
    EXPECT_EQ(gauge.SPRITEIN | gauge.SPRITEOUT, 0);
    KT_LAYOUT_WEAPON weapon;
    weapon.Read(KT_NODE::EmptyNode);
    EXPECT_EQ(weapon.COLOR0 | weapon.COLOR1 | weapon.COLOR2, 0u);
    KT_LAYOUT_WORK work;
    work.Read(KT_NODE::EmptyNode);
    EXPECT_EQ(work.STRING, "");
    KT_LAYOUT_SHOPITEM shop;
    shop.Read(KT_NODE::EmptyNode);
    EXPECT_EQ(shop.NUMX | shop.NUMY | shop.WIDTH | shop.HEIGHT, 0);
    // A ranking part without VERSION takes the defaults whatever its keys say.
    KT_LAYOUT_RANKING ranking;
    // The read ignores the ranking keys and uses the defaults, such as 10 shown of 100 entries, a
    // name format of "%8s" and a replay column at x 560.
    ranking.Read(KT_NODE::EmptyNode);
    EXPECT_EQ(ranking.DISPNUM, 10);
    EXPECT_EQ(ranking.ALLNUM, 100);
    EXPECT_EQ(ranking.Columns[KT_LAYOUT_RANKING::COL_NAME].FORMAT, "%8s");
    EXPECT_EQ(ranking.Columns[KT_LAYOUT_RANKING::COL_REPLAY].POSX, 560);
}
